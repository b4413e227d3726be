#include "driver/match_loop.h"

#include <cmath>
#include <limits>
#include <string>

#include "display/arena.h"
#include "display/status.h"
#include "driver/results.h"
#include "exec/turns.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "sound/speaker.h"
#include "support/clock_seconds.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr int header_color = 3;

// The window names the match and the seed, so that a match worth seeing again can be.
void name_window(Game& game) {
    game.graphics.set_window_title(match_caption(game));
}

void start_match(Game& game) {
    draw_arena_frame(game);
    if (game.settings.graphics_on) {
        name_window(game);
    } else {
        Console& console = game.console;
        console.text_color(header_color);
        console.line_end();
        console.line_end();
        console.write("Match #" + int_to_text(game.match_number));
        console.line_end();
    }
    begin_match(game, game.match_number);
    if (game.recorder != nullptr) game.recorder->begin();
}

// At most one key per tick; the rest wait for later ticks. A key that a terminal sends as a
// sequence (an arrow, a function key) keeps a value of its own that no letter equals.
void read_tick_key(Game& game) {
    game.tick_key = 0;
    game.console.flush();
    if (!game.keyboard.keypressed()) return;
    game.tick_key = upper_key(game.keyboard.readkey());
}

// Whole hundredths between two clock readings. The readings are hundredths, but as reals
// their difference is off by a tiny amount that would make "more than n hundredths" depend on
// the time of day.
long hundredths_apart(double a, double b) {
    return std::lround(std::abs(a - b) * 100.0);
}

// Every pace_period ticks, waits until more than pace_delay hundredths have passed since the
// last pace point. The absolute difference lets a clock that jumps back at midnight end the wait.
void pace(Game& game) {
    const MatchSettings& s = game.settings;
    if (game.pace_counter >= s.pace_period) game.pace_counter = 0;
    if (s.pace_delay == 0 || game.pace_counter != 0) return;
    game.console.flush();
    while (hundredths_apart(game.last_pace_time, clock_seconds(game.clock)) <= s.pace_delay) {
        game.clock.pause_briefly();
    }
    game.last_pace_time = clock_seconds(game.clock);
}

void refresh_status(Game& game) {
    const MatchSettings& s = game.settings;
    if (game.status_counter > s.status_interval) game.status_counter = s.status_interval;
    if (game.status_counter == s.status_interval && !s.graphics_on) {
        game.status_counter = 0;
        write_status_rows(game);
    }
}

// After the run was stopped and continued the shell has written below the status rows: they are
// written again at once, where the cursor now is.
void redraw_after_continue(Game& game) {
    if (game.console.take_screen_lost() && !game.settings.graphics_on) write_status_rows(game);
}

bool match_over(const Game& game) {
    return game.alive_count <= 1 || game.at_tick_limit() || game.tick_key == 'Q' ||
           (game.tick_key == 'N' && game.settings.match_count > 1);
}

void start_pacing(Game& game) {
    game.pace_counter = 0;
    game.last_pace_time = clock_seconds(game.clock);
}

// A match before the one played alone that runs longer than this is taken as ended there (in a
// whole run such a match ends by a key, at a tick nobody can know).
constexpr std::uint32_t unseen_tick_limit = 1'000'000;
constexpr long no_tick_limit = std::numeric_limits<long>::max();

// From the match's start to its last tick, or to `tick_limit` ticks. A watched match takes the
// keys for pausing and stepping after each tick.
void fight(Game& game, int number, long tick_limit, Watch* watch = nullptr) {
    game.match_number = static_cast<std::uint16_t>(number);
    if (watch != nullptr) watch->match_starting(game);
    start_match(game);
    for (long ticks = 0; ticks < tick_limit;) {
        play_tick(game);
        ++ticks;
        if (watch != nullptr) watch->tick_played(game);
        if (match_over(game)) break;
    }
    if (watch != nullptr) watch->match_ended(game);
}

void play_match(Game& game, int number, Watch& watch) {
    fight(game, number, no_tick_limit, &watch);
    if (game.recorder != nullptr) game.recorder->end(match_result_line(game));
    report_match_end(game);
}

// A game on the robots of `game` with nothing shown, no keys, no sound and no pace, drawing from
// the same generator: for playing matches, or parts of them, unseen.
struct UnseenGame {
    explicit UnseenGame(const Game& seen)
        : game({console, no_keys, seen.clock, seen.random, speaker, seen.graphics}) {
        game.settings = seen.settings;
        game.settings.graphics_on = false;
        game.settings.sound_on = false;
        game.settings.pace_delay = 0;
        game.robot_count = seen.robot_count;
        game.max_ticks = seen.max_ticks;
        game.seed = seen.seed;
    }

    SilentConsole console;
    KeyQueue no_keys;
    SilentSpeaker speaker;
    Game game;
};

// A counter that goes up by one every tick and back to 0 when it reaches `period` (at once
// when the period is 0), `ticks` ticks after it stood at `start`: as the pace and, with no
// graphics, the status rows count.
std::uint16_t counter_after(std::uint16_t start, std::uint16_t period, std::uint64_t ticks) {
    if (ticks == 0) return start;
    if (period == 0) return 0;
    const std::uint64_t first = start + 1u >= period ? 0 : start + 1u;
    return static_cast<std::uint16_t>((first + (ticks - 1) % period) % period);
}

// Leaves the status and pace counters as the whole run would have them at match `number`. The
// earlier matches, played unseen, draw no graphics: their status counter goes round.
void follow_earlier_matches(Game& game, int number, const EarlierTicks& earlier) {
    const std::uint64_t ticks = earlier(game, number, unseen_tick_limit);
    const MatchSettings& s = game.settings;
    if (!s.graphics_on)
        game.status_counter = counter_after(game.status_counter, s.status_interval, ticks);
    game.pace_counter = counter_after(game.pace_counter, s.pace_period, ticks);
}

}  // namespace

void play_tick(Game& game) {
    ++game.status_counter;
    ++game.pace_counter;
    play_turns(game);
    if (game.recorder != nullptr) game.recorder->step_done();
    read_tick_key(game);
    pace(game);
    refresh_status(game);
    redraw_after_continue(game);
}

Key upper_key(Key key) {
    return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

void replay_match(Game& game, const MatchStart& start, long ticks) {
    UnseenGame unseen_game(game);
    Game& unseen = unseen_game.game;
    unseen.robots = start.robots;
    unseen.alive_count = start.alive_count;
    unseen.status_counter = start.status_counter;
    unseen.pace_counter = start.pace_counter;
    fight(unseen, game.match_number, ticks);
    game.robots = unseen.robots;
    game.alive_count = unseen.alive_count;
    game.pace_counter = unseen.pace_counter;
    game.tick = unseen.tick;
    game.tick_key = 0;
    // With graphics the rows are never written: the counter stops at the interval from the
    // first tick on, as it stands now, or is where the match started.
    if (!game.settings.graphics_on || ticks == 0) game.status_counter = unseen.status_counter;
}

void play_matches(Game& game) {
    start_pacing(game);
    Watch watch;
    for (int match = 1; match <= game.settings.match_count; ++match) {
        play_match(game, match, watch);
        if (game.tick_key == 'Q') break;
    }
}

void play_one_match(Game& game, int number, const EarlierTicks& earlier) {
    start_pacing(game);
    if (earlier) follow_earlier_matches(game, number, earlier);
    game.settings.match_count = 1;
    Watch watch;
    play_match(game, number, watch);
}

}  // namespace vx
