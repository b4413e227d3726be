#include "driver/match_loop.h"

#include "driver/match_keys.h"
#include "game/game.h"

#include <cmath>
#include <limits>
#include <string>

#include "display/arena.h"
#include "display/status.h"
#include "driver/results.h"
#include "driver/unseen_game.h"
#include "exec/turns.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "sound/speaker.h"
#include "support/clock_seconds.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr int header_color = 3;

void play_tick(Game& game, Watch* watch);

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
        console.write("Match #" + std::to_string(game.match_number));
        console.line_end();
    }
    begin_match(game, game.match_number);
    if (game.recorder != nullptr) game.recorder->begin();
}

// At most one key per tick; the rest wait for later ticks. A key that a terminal sends as a
// sequence (an arrow, a function key) keeps a value of its own that no letter equals. A watched
// match's own keys act as they come and are none of the tick's.
void read_tick_key(Game& game, Watch* watch) {
    game.tick_key = 0;
    game.console.flush();
    if (watch != nullptr) {
        game.tick_key = watch->tick_key(game);
        return;
    }
    if (!game.keyboard.keypressed()) return;
    game.tick_key = upper_key(game.keyboard.readkey());
}

// Whole hundredths between two clock readings. The readings are hundredths, but as reals
// their difference is off by a tiny amount that would make "more than n hundredths" depend on
// the time of day.
long hundredths_apart(double a, double b) {
    return std::lround(std::abs(a - b) * 100.0);
}

// Counts the ticks of the pace: true on every pace_period-th.
bool pace_point(Game& game) {
    if (game.pace_counter >= game.settings.pace_period) game.pace_counter = 0;
    return game.pace_counter == 0;
}

// Every pace_period ticks, waits until more than pace_delay hundredths have passed since the
// last pace point. The absolute difference lets a clock that jumps back at midnight end the wait.
// A watched match looks at the keys all through the wait, so that they act at once; a key may
// end the wait early, and the delay read at every look may change.
void pace(Game& game, Watch* watch) {
    const MatchSettings& s = game.settings;
    if (!pace_point(game) || s.pace_delay == 0) return;
    if (watch != nullptr && watch->skips_wait(game)) return;
    game.console.flush();
    while (hundredths_apart(game.last_pace_time, clock_seconds(game.clock)) <= s.pace_delay) {
        if (watch != nullptr && watch->ends_wait(game)) break;
        game.clock.pause_briefly();
    }
    game.last_pace_time = clock_seconds(game.clock);
}

void refresh_status(Game& game) {
    const MatchSettings& s = game.settings;
    if (game.status_counter > s.status_interval) game.status_counter = s.status_interval;
    if (game.status_counter == s.status_interval && !s.graphics_on) {
        game.status_counter = 0;
        if (game.console.shows_text()) write_status_rows(game);
    }
}

// After the run was stopped and continued the shell has written below the status rows: they are
// written again at once, where the cursor now is.
void redraw_after_continue(Game& game) {
    if (game.console.take_screen_lost() && !game.settings.graphics_on) write_status_rows(game);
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
void fight(Game& game, std::uint64_t number, long tick_limit, Watch* watch = nullptr) {
    game.match_number = number;
    start_match(game);
    if (watch != nullptr) watch->match_started(game);
    for (long ticks = 0; ticks < tick_limit;) {
        play_tick(game, watch);
        ++ticks;
        if (watch != nullptr) watch->tick_played(game);
        if (match_over(game)) break;
    }
    if (watch != nullptr) watch->match_ended(game);
}

void play_match(Game& game, std::uint64_t number, Watch& watch) {
    fight(game, number, no_tick_limit, &watch);
    if (game.recorder != nullptr) game.recorder->end(match_result_line(game));
    report_match_end(game);
}

void play_tick(Game& game, Watch* watch) {
    ++game.status_counter;
    ++game.pace_counter;
    play_turns(game);
    if (game.recorder != nullptr) game.recorder->step_done();
    read_tick_key(game, watch);
    pace(game, watch);
    refresh_status(game);
    redraw_after_continue(game);
}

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
void follow_earlier_matches(Game& game, std::uint64_t number, const EarlierTicks& earlier) {
    const std::uint64_t ticks = earlier(game, number, unseen_tick_limit);
    const MatchSettings& s = game.settings;
    if (!s.graphics_on)
        game.status_counter = counter_after(game.status_counter, s.status_interval, ticks);
    game.pace_counter = counter_after(game.pace_counter, s.pace_period, ticks);
}

}  // namespace

void play_tick(Game& game) {
    play_tick(game, nullptr);
}

void play_step(Game& game) {
    ++game.status_counter;
    ++game.pace_counter;
    play_turns(game);
    if (game.recorder != nullptr) game.recorder->step_done();
    game.tick_key = 0;
    pace_point(game);
    refresh_status(game);
    redraw_after_continue(game);
}

bool match_over(const Game& game) {
    return game.alive_count <= 1 || game.at_tick_limit() || game.tick_key == 'Q' ||
           (game.tick_key == 'N' && game.settings.match_count > 1);
}

Key upper_key(Key key) {
    return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

void play_matches(Game& game, PausePoints* points) {
    start_pacing(game);
    Watch watch(points);
    for (int match = 1; match <= game.settings.match_count; ++match) {
        play_match(game, match, watch);
        if (game.tick_key == 'Q') break;
    }
}

void play_one_match(Game& game, std::uint64_t number, const EarlierTicks& earlier,
                    PausePoints* points) {
    start_pacing(game);
    if (earlier) follow_earlier_matches(game, number, earlier);
    game.settings.match_count = 1;
    Watch watch(points);
    play_match(game, number, watch);
}

}  // namespace vx
