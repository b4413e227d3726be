#include "driver/match_loop.h"

#include <cmath>
#include <limits>
#include <string>

#include "display/arena.h"
#include "display/status.h"
#include "driver/results.h"
#include "driver/startup.h"
#include "exec/execute.h"
#include "lang/reset.h"
#include "physics/missiles.h"
#include "physics/motion.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "support/clock_seconds.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr int header_color = 3;

// The window names the match and the seed, so that a match worth seeing again can be.
void name_window(Game& game) {
    game.graphics.set_window_title(std::string(product_name) + " - match " +
                                   int_to_text(game.match_number) + " - seed " +
                                   std::to_string(game.seed));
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
    for (int r = 1; r <= game.robot_count; ++r)
        reset_robot(game, r);
    game.tick = 0;
    if (game.recorder != nullptr) game.recorder->begin();
}

// Missiles fly for dead robots too; the rest of the turn only for a robot alive at its start,
// and then in full even if the robot is destroyed part-way.
void robot_turn(Game& game, int r) {
    for (int m = 1; m <= game.settings.max_missiles; ++m) {
        if (game.robot(r).missiles[static_cast<std::size_t>(m)].active > 0.0) {
            advance_missile(game, r, m);
        }
    }
    if (!game.robot(r).alive()) return;
    execution_phase(game, r);
    motion_step(game, r);
    if (game.draws()) draw_robot(game, r);
    overheat_check(game, r);
}

// At most one key per tick; the rest wait for later ticks. A key that a terminal sends as a
// sequence (an arrow, a function key) keeps a value of its own that no letter equals.
void read_tick_key(Game& game) {
    game.tick_key = 0;
    game.console.flush();
    if (!game.keyboard.keypressed()) return;
    const Key key = game.keyboard.readkey();
    game.tick_key = (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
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
    return game.alive_count <= 1 || game.tick_key == 'Q' ||
           (game.tick_key == 'N' && game.settings.match_count > 1);
}

void start_pacing(Game& game) {
    game.pace_counter = 0;
    game.last_pace_time = clock_seconds(game.clock);
}

// A match before the one played alone that runs longer than this is taken as ended there (in a
// whole run such a match ends by a key, at a tick nobody can know).
constexpr long unseen_tick_limit = 1'000'000;
constexpr long no_tick_limit = std::numeric_limits<long>::max();

// From the match's start to its last tick.
void fight(Game& game, int number, long tick_limit) {
    game.match_number = static_cast<std::uint16_t>(number);
    // Each match draws from its own stream, so that what is shown, the pace and the keys that
    // ended earlier matches cannot change its course.
    game.random.begin_stream(game.match_number);
    start_match(game);
    long ticks = 0;
    do {
        play_tick(game);
    } while (!match_over(game) && ++ticks < tick_limit);
}

void play_match(Game& game, int number) {
    fight(game, number, no_tick_limit);
    if (game.recorder != nullptr) game.recorder->end(match_result_line(game));
    report_match_end(game);
}

// Plays matches 1..number-1 on a copy of the robots with nothing shown, no keys and no pace, to
// leave the status and pace counters as the whole run would have them at match `number`.
void follow_earlier_matches(Game& game, int number) {
    SilentConsole console;
    KeyQueue no_keys;
    SilentSpeaker speaker;
    Game unseen({console, no_keys, game.clock, game.random, speaker, game.graphics});
    unseen.settings = game.settings;
    unseen.settings.graphics_on = false;
    unseen.settings.sound_on = false;
    unseen.settings.pace_delay = 0;
    unseen.robots = game.robots;
    unseen.robot_count = game.robot_count;
    unseen.status_counter = game.status_counter;
    unseen.pace_counter = game.pace_counter;
    for (int match = 1; match < number; ++match)
        fight(unseen, match, unseen_tick_limit);
    if (!game.settings.graphics_on) game.status_counter = unseen.status_counter;
    game.pace_counter = unseen.pace_counter;
}

}  // namespace

void play_tick(Game& game) {
    ++game.tick;
    ++game.status_counter;
    ++game.pace_counter;
    for (int r = 1; r <= game.robot_count; ++r)
        robot_turn(game, r);
    if (game.recorder != nullptr) game.recorder->step_done();
    game.alive_count = game.live_robots();
    if (game.observer != nullptr) game.observer->tick_ends(game);
    read_tick_key(game);
    pace(game);
    refresh_status(game);
    redraw_after_continue(game);
}

void play_matches(Game& game) {
    start_pacing(game);
    for (int match = 1; match <= game.settings.match_count; ++match) {
        play_match(game, match);
        if (game.tick_key == 'Q') break;
    }
}

void play_one_match(Game& game, int number) {
    start_pacing(game);
    follow_earlier_matches(game, number);
    game.settings.match_count = 1;
    play_match(game, number);
}

}  // namespace vx
