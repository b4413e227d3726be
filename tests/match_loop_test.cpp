/*
 * Drives play_tick and play_matches on a game whose keyboard, clock, console, display and random
 * numbers are fakes, and checks the state and output they leave. An Arena holds the game: add
 * loads a program and notes the robot's place. Tests of single ticks then call start, which resets
 * the robots by hand, while tests of whole matches call script_places for as many matches as will
 * begin and leave the reset to play_matches. Robots have to be added before either call, since the
 * scripted draws cover only the places known by then.
 */
#include "driver/match_loop.h"

#include <gtest/gtest.h>

#include "display/graphics_start.h"
#include "driver/results.h"
#include "fakes/fakes.h"
#include "fakes/robots.h"
#include "lang/opcodes.h"
#include "lang/reset.h"

namespace vx {
namespace {

// Compiled programs, one row of words per line.
using Program = std::initializer_list<std::initializer_list<int>>;
const Program waits = {{op::delay, 200}};
const Program destructs = {{op::destruct}};
const Program moves = {{op::move, 50}};
// The second line shows whether a robot goes on with its program after destroying itself in the
// first.
const Program destructs_then_moves = {{op::destruct}, {op::move, 50}};
// A goes up by one per tick, so the test A > 5 first holds in the sixth tick, with A at 6.
const Program counts_to_6_then_destructs = {
    {op::add, 'A', 10001, 1},
    {op::variable_above + 1, 5, op::destruct}};  // ADD A A 1; IF A>5 DESTRUCT

struct Place {
    int x, y;
};

// Robots with the given programs; every match start puts them at the given places, facing up.
struct Arena {
    // g refers into w, so w is declared first, and a copied Arena would still work on the game of
    // the one it was copied from.
    fake::World w;
    Game& g = w.game;
    std::vector<Place> places;

    Arena() {
        // With the counter one short of the interval, the very first tick brings a status refresh;
        // tests that want another rhythm set both values again.
        g.settings.graphics_on = false;
        g.settings.status_interval = 10;
        g.status_counter = 9;
    }

    // Robots are numbered from 1 in the order they are added, so robot r has its place at places[r
    // - 1]. The number is returned for later calls to g.robot.
    int add(Program program, Place at) {
        const int r = ++g.robot_count;
        g.robot(r).name = std::string("R").append(std::to_string(r));
        fake::load_program(g, r, program);
        places.push_back(at);
        return r;
    }

    // Scripts the random draws of `matches` match starts.
    void script_places(int matches) {
        // A reset takes three draws per robot, x, y and heading, and adds 50 to each coordinate:
        // place {900, 100} is scripted as 850, 50, 0. The draws are queued robot by robot, match
        // by match, and have to be used up in that same order.
        for (int m = 0; m < matches; ++m) {
            for (const Place& p : places)
                w.random.script({p.x - 50, p.y - 50, 0});
        }
    }

    // Two robots far apart that sit still, so that nothing happens but the tick itself.
    void start_two_waiters() {
        add(waits, {100, 100});
        add(waits, {900, 900});
        start();
    }

    // Resets in number order, the order in which the draws were queued. As play_matches is not
    // involved, match_number stays 0 and no header is printed.
    void start() {
        script_places(1);
        for (int r = 1; r <= g.robot_count; ++r)
            reset_robot(g, r);
    }
};

// Three keys wait at once, yet each tick takes one. The fourth tick finds none and leaves tick_key
// at 0, shown here as a dot.
TEST(Tick, OneKeyPerTickUpperCased) {
    Arena a;
    a.start_two_waiters();
    a.w.keyboard.type("q1z");
    std::string keys;
    for (int i = 0; i < 4; ++i) {
        play_tick(a.g);
        keys += a.g.tick_key == 0 ? '.' : a.g.tick_key;
    }
    EXPECT_EQ(keys, "Q1Z.");
}

// Letters are upper-cased, but the values of these special keys have to reach tick_key unchanged.
TEST(Tick, SequenceKeysKeepTheirOwnValues) {
    Arena a;
    a.g.settings.match_count = 3;
    a.start_two_waiters();
    for (Key key : {key_left, key_right, key_up, key_down, key_other}) {
        a.w.keyboard.push(key);
        play_tick(a.g);
        EXPECT_EQ(a.g.tick_key, key);
    }
    EXPECT_EQ(a.g.match_number, 0);  // no key ended a match: still the match started by hand
}

// A lost screen brings the rows back although the counter is only at 2 of 10.
TEST(Tick, StatusRowsAreWrittenAgainAtOnceAfterAContinue) {
    Arena a;
    a.start_two_waiters();
    a.g.status_counter = 0;  // the next refresh is nine ticks away
    play_tick(a.g);
    EXPECT_TRUE(a.w.console.text().empty());
    a.w.console.screen_lost = true;
    play_tick(a.g);
    EXPECT_NE(a.w.console.text().find("Robot: #1 R1"), std::string::npos) << a.w.console.text();
    // With graphics on, the console has no status rows to restore, so the same loss writes none.
    a.g.settings.graphics_on = true;
    a.w.console.pieces.clear();
    a.w.console.screen_lost = true;
    play_tick(a.g);
    EXPECT_EQ(a.w.console.text().find("Robot:"), std::string::npos);
}

// 65535 + 1 becomes 0, which is below the interval of 65535, so neither a refresh nor a pace point
// is due. Counters wider than 16 bits would reach 65536 and trigger both.
TEST(Tick, CountersWrapAsSixteenBits) {
    Arena a;
    a.start_two_waiters();
    a.g.settings.status_interval = 65535;
    a.g.status_counter = 65535;
    a.g.settings.pace_period = 65535;
    a.g.pace_counter = 65535;
    play_tick(a.g);
    EXPECT_EQ(a.g.status_counter, 0);
    EXPECT_EQ(a.g.pace_counter, 0);
    EXPECT_TRUE(a.w.console.cursor_moves.empty());
}

struct StatusCase {
    const char* what;
    int interval;
    bool graphics;
    int ticks;
    int refreshes;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case's name
// instead of its raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.what;
}

class TickStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(TickStatus, RefreshesEveryIntervalTicksFromTheFirst) {
    const StatusCase& c = GetParam();
    Arena a;
    a.start_two_waiters();
    a.g.settings.graphics_on = c.graphics;
    a.g.settings.status_interval = static_cast<std::uint16_t>(c.interval);
    // For interval 0 the cast turns -1 into 65535, which the first tick wraps to 0, and that
    // already meets the interval.
    a.g.status_counter = static_cast<std::uint16_t>(c.interval - 1);
    for (int i = 0; i < c.ticks; ++i)
        play_tick(a.g);
    // Each refresh moves the cursor twice: to its row's start, and back up five rows.
    EXPECT_EQ(a.w.console.cursor_moves.size(), static_cast<std::size_t>(2 * c.refreshes));
}

// With interval 3 the counter starts at 2, so seven ticks refresh in ticks 1, 4 and 7. The last
// argument turns each case's name into the end of the test's name, so the names have to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TickStatus,
                         testing::Values(StatusCase{"every_third", 3, false, 7, 3},
                                         StatusCase{"every_tick_at_1", 1, false, 4, 4},
                                         StatusCase{"every_tick_at_0", 0, false, 4, 4},
                                         StatusCase{"none_with_graphics", 3, true, 7, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

// The length of waits is also the number of ticks played.
struct PaceCase {
    const char* what;
    int delay;                // hundredths
    int period;               // ticks
    std::vector<bool> waits;  // whether each tick waited
};

void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.what;
}

class TickPace : public testing::TestWithParam<PaceCase> {};

TEST_P(TickPace, WaitsJustLongerThanTheDelayAtEachPacePoint) {
    const PaceCase& c = GetParam();
    Arena a;
    a.start_two_waiters();
    a.g.settings.pace_delay = static_cast<std::uint16_t>(c.delay);
    a.g.settings.pace_period = static_cast<std::uint16_t>(c.period);
    a.w.clock.set(19, 0, 0, 0);
    const long long start = a.w.clock.now_ms;
    a.g.pace_counter = 0;
    // Pace times are seconds since midnight: 19 * 3600 = 68400, the same moment the clock was just
    // set to.
    a.g.last_pace_time = 68400.0;
    long long last_point = start;
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
        const long long before = a.w.clock.now_ms;
        play_tick(a.g);
        const long long now = a.w.clock.now_ms;
        // A tick between two pace points must leave the clock where it was.
        if (!c.waits[i]) {
            EXPECT_EQ(now, before) << "tick " << i + 1;
            continue;
        }
        // The first reading more than `delay` hundredths after the previous pace point.
        EXPECT_GT(now - last_point, c.delay * 10LL) << "tick " << i + 1;
        // The delay is in hundredths and the clock in milliseconds: a delay of 5 has to end after
        // more than 50 ms and at most 70 ms.
        EXPECT_LE(now - last_point, c.delay * 10LL + 20) << "tick " << i + 1;
        EXPECT_NEAR(a.g.last_pace_time, now / 1000.0, 1e-9);
        last_point = now;
    }
}

// The counter starts at 0, so a period of 3 puts the pace points in ticks 3 and 6, and a period of
// 2 in ticks 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, TickPace,
    testing::Values(PaceCase{"every_tick", 100, 1, {true, true, true}},
                    PaceCase{"every_third_tick", 5, 3, {false, false, true, false, false, true}},
                    PaceCase{"default_period", 5, 2, {false, true, false, true}},
                    PaceCase{"no_delay_never_waits", 0, 1, {false, false, false}}),
    [](const auto& info) { return std::string(info.param.what); });

// The elapsed time comes out as 0 - 86399.99, far below zero. Waiting for it to exceed one second
// would take a whole day, so the tick has to go on at once and take 0.0 as its new pace point.
TEST(Tick, AClockThatJumpsBackAtMidnightEndsTheWait) {
    Arena a;
    a.start_two_waiters();
    a.g.settings.pace_delay = 100;
    a.g.settings.pace_period = 1;
    a.g.last_pace_time = 86399.99;
    a.w.clock.set(0, 0, 0, 0);
    play_tick(a.g);
    EXPECT_EQ(a.w.clock.now_ms, 0);
    EXPECT_EQ(a.g.last_pace_time, 0.0);
}

// The missile steps from x 400 to 413. The dead robot has the moves program, so a target speed
// other than 0 would show that its program had run.
TEST(Tick, ADeadRobotsMissilesFlyButItsProgramDoesNotRun) {
    Arena a;
    const int dead = a.add(moves, {100, 100});
    a.add(waits, {900, 900});
    a.add(waits, {900, 100});
    a.start();
    Robot& d = a.g.robot(dead);
    d.armor = 0;
    d.missiles[2] = Missile{1.0, 0.0, 1000.0, 13.0, 0.0, 400.0, 500.0};
    play_tick(a.g);
    EXPECT_DOUBLE_EQ(d.missiles[2].x, 413.0);
    EXPECT_EQ(d.target_speed, 0);
    EXPECT_EQ(a.g.alive_count, 2);
}

// The blast at (413, 500) has to take the last 5 armor from both living robots in one tick,
// leaving nobody for the report to name.
TEST(Tick, ADeadRobotsMissileCanDestroyTheLastRobotsAndNobodyWins) {
    Arena a;
    const int dead = a.add(moves, {100, 100});
    a.add(waits, {413, 505});
    a.add(waits, {413, 490});
    a.start();
    a.g.robot(dead).armor = 0;
    // Its next step ends 5 from robot 2 and 10 from robot 3.
    a.g.robot(dead).missiles[1] = Missile{1.0, 0.0, 1000.0, 13.0, 0.0, 400.0, 500.0};
    a.g.robot(2).armor = 5;
    a.g.robot(3).armor = 5;
    play_tick(a.g);
    EXPECT_EQ(a.g.robot(2).armor, 0);
    EXPECT_EQ(a.g.robot(3).armor, 0);
    EXPECT_EQ(a.g.alive_count, 0);
    report_final(a.g);
    EXPECT_NE(a.w.console.text().find("Nobody wins!"), std::string::npos);
}

TEST(Tick, ARobotDestroyedInItsOwnTurnFinishesIt) {
    Arena a;
    const int r = a.add(destructs_then_moves, {500, 500});
    a.add(waits, {900, 900});
    a.start();
    play_tick(a.g);
    EXPECT_EQ(a.g.robot(r).armor, 0);
    EXPECT_EQ(a.g.robot(r).target_speed, 50);  // the second line still ran
    EXPECT_EQ(a.g.robot(r).speed, 5);          // and it still moved
    EXPECT_EQ(a.g.alive_count, 1);
}

// The victim has the higher number, so its turn comes after the blast 3 units away has used up its
// armor of 20. A target speed of 50 would mean that it still had its turn.
TEST(Tick, ARobotDestroyedEarlierInTheTickSkipsItsTurn) {
    Arena a;
    a.add(destructs, {500, 500});
    const int victim = a.add(moves, {503, 500});
    a.start();
    a.g.robot(victim).armor = 20;
    play_tick(a.g);
    EXPECT_EQ(a.g.robot(victim).armor, 0);
    EXPECT_EQ(a.g.robot(victim).target_speed, 0);
    EXPECT_EQ(a.g.alive_count, 0);
}

// No draws asked for means that no robot was reset either, and the empty console that no header
// was printed.
TEST(Matches, NoMatchPlaysNoTick) {
    Arena a;
    a.add(destructs, {100, 100});
    a.add(destructs, {900, 900});
    a.g.settings.match_count = 0;
    play_matches(a.g);
    EXPECT_EQ(a.w.console.text(), "");
    EXPECT_TRUE(a.w.random.asked.empty());
}

TEST(Matches, HeaderResetAndTicksUntilNobodyIsLeft) {
    Arena a;
    a.add(destructs, {100, 100});
    a.add(destructs, {900, 900});
    a.script_places(1);
    play_matches(a.g);
    const std::string text = a.w.console.text();
    EXPECT_EQ(text.substr(0, 11), "\n\nMatch #1\n");
    EXPECT_EQ(a.w.console.pieces.front().color, 3);
    EXPECT_EQ(a.g.alive_count, 0);
    EXPECT_EQ(a.g.robot(2).x, 900.0);  // placed by the reset
    // One tick: one status refresh, then the report's four line ends.
    EXPECT_EQ(a.w.console.cursor_moves, (std::vector<int>{0, 5}));
    EXPECT_EQ(text.substr(text.size() - 4), "\n\n\n\n");
}

// N ends match 1 in its first tick, X does nothing in match 2, and Q ends both that match and the
// run. Draws for a third match are scripted but stay unused. A match ended by a key gives no robot
// a win.
TEST(Matches, NGoesToTheNextMatchAndQEndsTheRunAfterTheCurrentOne) {
    Arena a;
    a.add(waits, {100, 100});
    a.add(waits, {900, 900});
    a.g.settings.match_count = 3;
    a.script_places(3);
    a.w.keyboard.type("nxq");
    play_matches(a.g);
    const std::string text = a.w.console.text();
    EXPECT_NE(text.find("Match #2"), std::string::npos);
    EXPECT_EQ(text.find("Match #3"), std::string::npos);
    EXPECT_EQ(a.g.match_number, 2);
    EXPECT_EQ(a.g.tick_key, 'Q');
    EXPECT_EQ(a.g.robot(1).wins + a.g.robot(2).wins, 0);
}

// The pace counter goes 1, 2, 3, then 4 and back to 0 in tick 4, and ends at 2. Were it set to 0
// when match 2 starts after tick 2, it would reach 4 in tick 6 and end at 0.
TEST(Matches, StatusAndPaceCountersRunOnAcrossMatches) {
    Arena a;
    a.add(waits, {100, 100});
    a.add(waits, {900, 900});
    a.g.settings.match_count = 2;
    a.g.settings.status_interval = 3;
    a.g.status_counter = 2;
    a.g.settings.pace_period = 4;
    a.script_places(2);
    // Match 1 ends in tick 2, match 2 (and the run) in tick 6.
    a.w.keyboard.type("xnxxxq");
    play_matches(a.g);
    EXPECT_EQ(a.g.match_number, 2);
    // Status rows in ticks 1 and 4, each moving the cursor twice.
    EXPECT_EQ(a.w.console.cursor_moves.size(), 4u);
    EXPECT_EQ(a.g.status_counter, 2);
    EXPECT_EQ(a.g.pace_counter, 2);  // a pace point in tick 4
}

// The keys are used up in the first three ticks, while robot 2 needs six to destroy itself, so a
// match that N could end would leave its variable below 6.
TEST(Matches, NIsIgnoredInASingleMatch) {
    Arena a;
    a.add(waits, {100, 100});
    a.add(counts_to_6_then_destructs, {900, 900});
    a.w.keyboard.type("nnn");
    a.script_places(1);
    play_matches(a.g);
    EXPECT_FALSE(a.w.keyboard.keypressed());  // all three keys were read in the match
    EXPECT_EQ(a.g.robot(2).variable(1), 6);   // it ran until the countdown
    EXPECT_EQ(a.g.alive_count, 1);
}

// A limit of 0 means no limit. A limit of 6 falls in the same tick as the destruction and the win
// still counts, while 5 stops the match one tick before it.
TEST(Matches, TheTickLimitEndsAMatchWithNobodyWinning) {
    struct Case {
        std::uint32_t max_ticks;
        std::uint32_t ticks;
        const char* outcome;
    };
    // Robot 2 blows itself up in its sixth tick.
    for (const Case& c : {Case{0, 6, "The winner is R1 #1 (100%)."}, Case{6, 6, "The winner is R1"},
                          Case{5, 5, "Nobody wins!"}}) {
        Arena a;
        a.add(waits, {100, 100});
        a.add(counts_to_6_then_destructs, {900, 900});
        a.g.settings.match_count = 2;
        a.g.max_ticks = c.max_ticks;
        a.script_places(2);
        play_matches(a.g);
        const std::string text = a.w.console.text();
        EXPECT_EQ(a.g.tick, c.ticks) << c.max_ticks;
        // Two matches were played, so 6 here rather than 12 shows that the statistics start anew
        // with each match.
        EXPECT_EQ(a.g.robot(1).stats.ticks_survived, c.ticks) << c.max_ticks;
        EXPECT_NE(text.find(c.outcome), std::string::npos) << c.max_ticks << text;
        EXPECT_EQ(a.g.robot(1).wins, c.ticks == 6 ? 2 : 0) << c.max_ticks;
    }
}

// The seed is the largest 64-bit value, which a signed conversion would show as -1. The title is
// read after the run, so it names the last match.
TEST(Matches, TheWindowNamesTheMatchAndTheSeed) {
    Arena a;
    a.add(destructs, {100, 100});
    a.add(destructs, {900, 900});
    a.g.settings.graphics_on = true;
    a.g.settings.match_count = 2;
    a.g.seed = 18446744073709551615ULL;
    start_graphics(a.g);
    a.script_places(2);
    play_matches(a.g);
    EXPECT_EQ(a.w.display.title, "Varkonix - match 2 - seed 18446744073709551615");
}

// last_pace_time is left unset here, so the loop itself has to take the time at its start. A delay
// of 50 hundredths then gives 500 ms, with up to 20 ms on top.
TEST(Matches, PacingStartsFromTheClockAtTheFirstMatch) {
    Arena a;
    a.add(destructs, {100, 100});
    a.add(destructs, {900, 900});
    a.g.settings.pace_delay = 50;
    a.g.settings.pace_period = 1;
    a.g.pace_counter = 7;
    a.w.clock.set(12, 0, 0, 0);
    const long long start = a.w.clock.now_ms;
    a.script_places(1);
    play_matches(a.g);
    // The only tick is a pace point: it lasts just over half a second from the loop's start.
    EXPECT_GT(a.w.clock.now_ms - start, 500);
    EXPECT_LE(a.w.clock.now_ms - start, 520);
    EXPECT_EQ(a.g.pace_counter, 0);
}

}  // namespace
}  // namespace vx
