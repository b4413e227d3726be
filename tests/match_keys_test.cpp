// Watching a match: Space pauses, `.` steps a tick, `,` goes a tick back by replaying the match,
// `+` and `-` change the pace; shown in the window's title or in a note below the status rows.
#include "driver/match_keys.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "display/graphics_start.h"
#include "display/screen.h"
#include "driver/match_loop.h"
#include "driver/pause_points.h"
#include "driver/startup.h"
#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/robots.h"
#include "fakes/scoped_env.h"
#include "lang/opcodes.h"
#include "window/sdl_presenter.h"

namespace vx {
namespace {

using fake::lines_of;

// Keys as someone watching types them: each comes after the program has looked `skip` times in
// vain. Every tick looks once; a pause looks until a key comes.
class Typist : public Keyboard {
  public:
    struct Typed {
        int skip;
        Key key;
    };
    explicit Typist(std::vector<Typed> script) : script_(std::move(script)) {}
    bool keypressed() override {
        ++looks;
        if (next_ == script_.size()) return false;
        if (script_[next_].skip == 0) return true;
        --script_[next_].skip;
        return false;
    }
    Key readkey() override { return script_[next_++].key; }
    bool ended() override { return next_ == script_.size(); }
    long looks = 0;

  private:
    std::vector<Typed> script_;
    std::size_t next_ = 0;
};

// The keys typed at once after one another while the program waits.
std::vector<Typist::Typed> at_once(std::string_view keys) {
    std::vector<Typist::Typed> typed;
    for (char key : keys)
        typed.push_back({0, key});
    return typed;
}

std::vector<Typist::Typed> operator+(std::vector<Typist::Typed> a,
                                     const std::vector<Typist::Typed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Watched {
    explicit Watched(std::vector<Typist::Typed> keys, std::uint64_t seed = 5)
        : keyboard(std::move(keys)), random(seed) {
        g.settings.graphics_on = false;
        g.settings.status_interval = 10;
        g.status_counter = 9;
    }
    int add(std::initializer_list<std::initializer_list<int>> program) {
        const int r = ++g.robot_count;
        g.robot(r).name = "R" + std::to_string(r);
        fake::load_program(g, r, program);
        return r;
    }

    fake::FakeConsole console;
    Typist keyboard;
    fake::FakeClock clock;
    SeededRandom random;
    fake::FakeSpeaker speaker;
    HeadlessDisplay display;
    SoftwareGraphics graphics{display};
    Game g{Services{console, keyboard, clock, random, speaker, graphics}};
};

const std::initializer_list<std::initializer_list<int>> speeds_up = {{op::move, 100}};
const std::initializer_list<std::initializer_list<int>> waits = {{op::delay, 200}};
const std::initializer_list<std::initializer_list<int>> fires = {{op::fire}};

// Each note below the status rows, trimmed, with robot 1's speed in the rows written before it.
std::vector<std::pair<std::string, std::string>> notes(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> found;
    std::string speed;
    for (const std::string& line : lines_of(text)) {
        if (line.starts_with("Speed: ")) speed = line.substr(9, line.find(' ', 9) - 9);
        // The fake console keeps no rows: what follows a note goes on after its 60 characters.
        const std::string note = line.substr(0, 60);
        const std::size_t end = note.find_last_not_of(' ');
        if (end == std::string::npos && note.size() == 60) found.push_back({"", ""});
        if (note.starts_with("Match 1 -")) found.push_back({note.substr(0, end + 1), speed});
    }
    return found;
}

TEST(WatchText, PauseStepBackAndSpeedKeysShowTheirMomentBelowTheRows) {
    // Space is read in tick 1; the steps, the way back and the speeds come while paused; once
    // resumed, Q comes in the second tick after.
    Watched w(at_once(" .") + std::vector<Typist::Typed>{{1, '.'}, {1, ','}} + at_once("--+ ") +
              std::vector<Typist::Typed>{{1, 'q'}});
    w.add(speeds_up);
    w.add(waits);
    play_matches(w.g);
    using Note = std::pair<std::string, std::string>;
    EXPECT_EQ(notes(w.console.text()),
              (std::vector<Note>{{"Match 1 - tick 1 - full speed - paused", "5"},
                                 {"Match 1 - tick 2 - full speed - paused", "10"},
                                 {"Match 1 - tick 3 - full speed - paused", "15"},
                                 {"Match 1 - tick 2 - full speed - paused", "10"},
                                 {"Match 1 - tick 2 - delay 0.01 s - paused", "10"},
                                 {"Match 1 - tick 2 - delay 0.02 s - paused", "10"},
                                 {"Match 1 - tick 2 - delay 0.01 s - paused", "10"},
                                 {"", ""}}))
        << w.console.text();
    EXPECT_EQ(w.g.robot(1).speed, 20);  // ticks 3 and 4 after the resume
    EXPECT_EQ(w.g.settings.pace_delay, 1);
}

TEST(WatchText, SpeedIsThePaceDelayInSeconds) {
    const std::pair<std::uint16_t, const char*> cases[] = {{0, "full speed"},
                                                           {1, "delay 0.01 s"},
                                                           {10, "delay 0.10 s"},
                                                           {128, "delay 1.28 s"},
                                                           {1024, "delay 10.24 s"}};
    for (const auto& [delay, text] : cases)
        EXPECT_EQ(speed_text(delay), text) << delay;
}

TEST(WatchText, SpeedKeysWhileRunningAreNotedAtOnce) {
    Watched w(std::vector<Typist::Typed>{{0, '-'}, {1, '-'}, {1, 'q'}});
    w.add(speeds_up);
    w.add(waits);
    play_matches(w.g);
    const std::string text = w.console.text();
    EXPECT_NE(text.find("Match 1 - delay 0.01 s"), std::string::npos) << text;
    EXPECT_NE(text.find("Match 1 - delay 0.02 s"), std::string::npos) << text;
    EXPECT_EQ(text.find("paused"), std::string::npos);
    EXPECT_EQ(w.g.settings.pace_delay, 2);
}

struct PausedEnd {
    const char* what;
    const char* keys;  // typed while paused in tick 1 of match 1
    int matches;
    int last_match;
    std::int16_t counted;  // ticks of the last match, as robot 2 counts them
};

void PrintTo(const PausedEnd& c, std::ostream* os) {
    *os << c.what;
}

class WatchEnds : public testing::TestWithParam<PausedEnd> {};

TEST_P(WatchEnds, QAndNActWhilePausedAndAnEndedInputResumes) {
    const PausedEnd& c = GetParam();
    Watched w(at_once(std::string(" ") + c.keys));
    w.g.settings.match_count = static_cast<std::uint16_t>(c.matches);
    w.add(speeds_up);
    w.add({{op::add, 'A', 10001, 1},
           {op::variable_above + 1, 40, op::destruct}});  // ADD A A 1; IF A>40 DESTRUCT
    play_matches(w.g);
    EXPECT_EQ(w.g.match_number, c.last_match);
    EXPECT_EQ(w.g.robot(2).variable(1), c.counted);
    // The note is gone before the match's report.
    EXPECT_EQ(notes(w.console.text()).back().first, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WatchEnds,
    testing::Values(PausedEnd{"q_ends_the_run_at_the_paused_tick", "q", 3, 1, 1},
                    PausedEnd{"n_goes_to_the_next_match", "n", 2, 2, 41},
                    PausedEnd{"n_is_ignored_in_a_single_match", "n.q", 1, 1, 2},
                    PausedEnd{"no_more_keys_resume_to_the_end", "", 1, 1, 41}),
    [](const auto& info) { return std::string(info.param.what); });

struct DelayCase {
    std::uint16_t delay;
    const char* keys;
    std::vector<std::uint16_t> after;  // the delay after each key
};

TEST(WatchSpeed, PlusHalvesMinusDoublesAndEachMinusUndoesAPlus) {
    for (const DelayCase& c : std::vector<DelayCase>{
             {0, "+", {0}},
             {0, "--+", {1, 2, 1}},
             {1, "+-", {0, 1}},
             {5, "+", {2}},
             {5, "-", {10}},
             {5, "+++---", {2, 1, 0, 1, 2, 5}},
             {5, "++++----", {2, 1, 0, 0, 1, 2, 5, 10}},
             {512, "+-", {256, 512}},
             {512, "--+", {1024, 1024, 512}},
             {600, "-+", {600, 300}},
         }) {
        PaceSteps steps;
        std::uint16_t delay = c.delay;
        std::vector<std::uint16_t> after;
        for (const char* k = c.keys; *k != '\0'; ++k) {
            delay = *k == '+' ? steps.faster(delay) : steps.slower(delay);
            after.push_back(delay);
        }
        EXPECT_EQ(after, c.after) << c.delay << " " << c.keys;
    }
    EXPECT_EQ(speed_text(0), "full speed");
    EXPECT_EQ(speed_text(4), "delay 0.04 s");
    EXPECT_EQ(speed_text(1024), "delay 10.24 s");
}

// Keys that arrive at readings of the fake clock; each is noted with the reading it was read at.
class TimedKeys : public Keyboard {
  public:
    struct Arrival {
        long long at_ms;
        Key key;
    };
    TimedKeys(fake::FakeClock& clock, std::vector<Arrival> keys)
        : clock_(clock), keys_(std::move(keys)) {}
    bool keypressed() override {
        return next_ < keys_.size() && keys_[next_].at_ms <= clock_.now_ms;
    }
    Key readkey() override {
        read_at.push_back(clock_.now_ms);
        return keys_[next_++].key;
    }
    bool ended() override { return next_ == keys_.size(); }
    const std::vector<Arrival>& keys() const { return keys_; }
    std::vector<long long> read_at;

  private:
    fake::FakeClock& clock_;
    std::vector<Arrival> keys_;
    std::size_t next_ = 0;
};

// At the slowest pace of the game's own settings (-D100 -N1: a second for every tick), each key
// acts within 50 ms of being typed, however many wait: the keys for watching act as they are
// read, a step plays at once, and Q ends the run without another second's wait.
TEST(WatchKeys, EveryKeyActsWithinFiftyMillisecondsAtASlowPaceAndALongQueue) {
    fake::FakeClock clock;
    clock.now_ms = 1000;
    // 200 keys at once in the middle of a pace wait: speed changes that cancel out, a pause,
    // 50 steps and 48 steps back; then a resume, and Q in the next wait.
    std::vector<TimedKeys::Arrival> typed;
    const long long burst = 3500;
    for (int i = 0; i < 50; ++i) {
        typed.push_back({burst, '+'});
        typed.push_back({burst, '-'});
    }
    typed.push_back({burst, ' '});
    for (int i = 0; i < 50; ++i)
        typed.push_back({burst, '.'});
    for (int i = 0; i < 48; ++i)
        typed.push_back({burst, ','});
    typed.push_back({burst, key_right});
    ASSERT_EQ(typed.size(), 200u);
    typed.push_back({6000, ' '});
    typed.push_back({8700, 'q'});
    TimedKeys keys(clock, typed);
    fake::FakeConsole console;
    SeededRandom random(5);
    fake::FakeSpeaker speaker;
    HeadlessDisplay display;
    SoftwareGraphics graphics{display};
    Game g{Services{console, keys, clock, random, speaker, graphics}};
    g.settings.graphics_on = false;
    g.settings.pace_delay = 100;
    g.settings.pace_period = 1;
    for (int r = 1; r <= 2; ++r) {
        g.robot(r).name = "R" + std::to_string(r);
        fake::load_program(g, r, r == 1 ? speeds_up : waits);
    }
    g.robot_count = 2;
    g.last_pace_time = 1.0;
    play_matches(g);
    ASSERT_EQ(keys.read_at.size(), keys.keys().size());
    for (std::size_t i = 0; i < keys.read_at.size(); ++i)
        EXPECT_LE(keys.read_at[i] - keys.keys()[i].at_ms, 50) << "key " << i;
    EXPECT_LE(clock.now_ms - 8700, 50);
    // Paused at tick 3 (ticks end at 1.01, 2.02, 3.03 s); 51 steps and 48 back lead to tick 6;
    // after the resume ticks 7 and 8 came a second apart; Q, typed in tick 9's wait, ended it
    // and the run in tick 10, which did not wait.
    const std::string text = console.text();
    EXPECT_NE(text.find("Match 1 - tick 3 - delay 1.00 s - paused"), std::string::npos) << text;
    EXPECT_NE(text.find("Match 1 - tick 6 - delay 1.00 s - paused"), std::string::npos) << text;
    EXPECT_EQ(g.tick, 10u);
    EXPECT_EQ(g.settings.pace_delay, 100);
}

// Keys as the terminal's keyboard gives them: it waits on its input itself, and the wait ends
// as the next key arrives.
class WaitedKeys : public TimedKeys {
  public:
    WaitedKeys(fake::FakeClock& clock, std::vector<Arrival> keys)
        : TimedKeys(clock, std::move(keys)), clock_(clock) {}
    bool wait_for_key(int milliseconds) override {
        long long until = clock_.now_ms + milliseconds;
        if (read_at.size() < keys().size()) until = std::min(until, keys()[read_at.size()].at_ms);
        clock_.now_ms = std::max(clock_.now_ms, until);
        return true;
    }

  private:
    fake::FakeClock& clock_;
};

// Paused, each key is read the moment it arrives, and nothing sleeps between looks.
TEST(WatchKeys, APausedMatchTakesEachKeyAsItArrivesFromAKeyboardThatWaitsOnItsInput) {
    fake::FakeClock clock;
    clock.now_ms = 1000;
    WaitedKeys keys(clock, {{1000, ' '}, {1037, '.'}, {1101, ','}, {1999, key_right}, {2003, 'q'}});
    fake::FakeConsole console;
    SeededRandom random(5);
    fake::FakeSpeaker speaker;
    HeadlessDisplay display;
    SoftwareGraphics graphics{display};
    Game g{Services{console, keys, clock, random, speaker, graphics}};
    g.settings.graphics_on = false;
    for (int r = 1; r <= 2; ++r) {
        g.robot(r).name = "R" + std::to_string(r);
        fake::load_program(g, r, r == 1 ? speeds_up : waits);
    }
    g.robot_count = 2;
    play_matches(g);
    ASSERT_EQ(keys.read_at.size(), keys.keys().size());
    for (std::size_t i = 0; i < keys.read_at.size(); ++i)
        EXPECT_EQ(keys.read_at[i], keys.keys()[i].at_ms) << "key " << i;
    EXPECT_TRUE(clock.delays.empty()) << "the clock slept " << clock.delays.size() << " times";
    EXPECT_NE(console.text().find("Match 1 - tick 2 - full speed - paused"), std::string::npos);
    EXPECT_EQ(g.tick, 2u);
}

TEST(PauseEvents, ReadAsRobotColonEvent) {
    struct Case {
        const char* text;
        bool valid;
        const char* robot;
        PauseEvent::Kind kind;
        int line;
    };
    using K = PauseEvent::Kind;
    const Case cases[] = {
        {"Sniper:hit", true, "Sniper", K::hit, 0},
        {"2:death", true, "2", K::death, 0},
        {"sniper:FIRE", true, "sniper", K::fire, 0},
        {"Sniper:line 12", true, "Sniper", K::line, 12},
        {"Sniper:line:12", true, "Sniper", K::line, 12},
        {"Sniper", false, "", K::hit, 0},
        {":hit", false, "", K::hit, 0},
        {"Sniper:jump", false, "", K::hit, 0},
        {"Sniper:line", false, "", K::hit, 0},
        {"Sniper:line 0", false, "", K::hit, 0},
        {"Sniper:line x2", false, "", K::hit, 0},
    };
    for (const Case& c : cases) {
        const std::optional<PauseEvent> e = parse_pause_event(c.text);
        ASSERT_EQ(e.has_value(), c.valid) << c.text;
        if (!e) continue;
        EXPECT_EQ(e->robot, c.robot) << c.text;
        EXPECT_EQ(e->kind, c.kind) << c.text;
        EXPECT_EQ(e->line, c.line) << c.text;
    }
}

// --pause-at and --pause-on: the match plays at full speed (the clock never moves for the pace)
// to the moment, then pauses there until a key; here Q comes 5 ms into the pause.
TEST(PausePoints, PlayAtFullSpeedToTheMomentAndPauseThere) {
    const std::initializer_list<std::initializer_list<int>> destructs = {
        {op::add, 'A', 10001, 1},
        {op::variable_above + 1, 40, op::destruct}};  // ADD A A 1; IF A>40 DESTRUCT
    using K = PauseEvent::Kind;
    struct Case {
        const char* what;
        std::optional<std::uint32_t> at;
        std::vector<PausePoints::Watched> events;
        std::uint32_t paused_at;
    };
    const Case cases[] = {
        {"tick 30", 30u, {}, 30},
        {"death of robot 3", std::nullopt, {{3, K::death, 0}}, 41},
        {"tick 30 before the death", 30u, {{3, K::death, 0}}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakeClock clock;
        clock.now_ms = 1000;
        TimedKeys keys(clock, {{1005, 'q'}});
        fake::FakeConsole console;
        SeededRandom random(5);
        fake::FakeSpeaker speaker;
        HeadlessDisplay display;
        SoftwareGraphics graphics{display};
        Game g{Services{console, keys, clock, random, speaker, graphics}};
        g.settings.graphics_on = false;
        g.settings.pace_delay = 100;
        g.settings.pace_period = 1;
        for (int r = 1; r <= 3; ++r) {
            g.robot(r).name = "R" + std::to_string(r);
            fake::load_program(g, r, r == 3 ? destructs : waits);
        }
        g.robot_count = 3;
        g.last_pace_time = 1.0;
        PausePoints points(c.at, c.events);
        g.observer = &points;
        play_matches(g, &points);
        EXPECT_EQ(g.tick, c.paused_at);
        EXPECT_EQ(clock.now_ms, 1040);  // no pace wait before; one look at the keys in the pause
        EXPECT_NE(console.text().find("Match 1 - tick " + std::to_string(c.paused_at) +
                                      " - delay 1.00 s - paused"),
                  std::string::npos);
        EXPECT_EQ(g.robot(3).alive(), c.paused_at < 41);
    }
}

// Keeps the screen each time the window's title changes, with the title.
class TitledScreens : public HeadlessDisplay {
  public:
    void set_title(std::string_view caption) override {
        HeadlessDisplay::set_title(caption);
        if (screen != nullptr) shots.push_back({std::string(caption), screen->pixels});
    }
    bool open(const Framebuffer& s, const Palette&) override {
        screen = &s;
        return true;
    }
    const Framebuffer* screen = nullptr;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> shots;
};

TEST(WatchGraphics, GoingBackDrawsTheWholePictureOfThatMoment) {
    Watched w(at_once(" ") + std::vector<Typist::Typed>{{0, '.'}, {1, '.'}, {1, ','}, {0, 'q'}});
    TitledScreens display;
    SoftwareGraphics graphics{display};
    Game g{Services{w.console, w.keyboard, w.clock, w.random, w.speaker, graphics}};
    g.settings.graphics_on = true;
    g.settings.bars_on = true;
    g.robot_count = 2;
    for (int r = 1; r <= 2; ++r) {
        g.robot(r).name = "R" + std::to_string(r);
        fake::load_program(g, r, r == 1 ? fires : speeds_up);
    }
    start_graphics(g);
    play_matches(g);
    ASSERT_EQ(display.shots.size(), 5u);  // match start, ticks 1, 2, 3 and 2 again
    EXPECT_EQ(display.shots[4].first, "Varkonix - match 1 - seed 0 - tick 2 - full speed - paused");
    EXPECT_EQ(display.shots[2].first, "Varkonix - match 1 - seed 0 - tick 2 - full speed - paused");
    // A missile is in flight at tick 2: its pixel is drawn in the brightest colour.
    const Missile& m = g.robot(1).missiles[1];
    ASSERT_GT(m.active, 0.0);
    const ScreenPoint p = to_screen(g, m.x, m.y);
    const int inside_frame = 1;  // where the arena viewport starts
    EXPECT_EQ(
        display.shots[4]
            .second[static_cast<std::size_t>((p.y + inside_frame) * 640 + p.x + inside_frame)],
        15);
    // Robots, missile and bars where they were at tick 2, on a fresh screen; the picture
    // shown at tick 3 differs.
    EXPECT_NE(display.shots[4].second, display.shots[3].second);
    std::size_t lit = 0;
    for (std::uint8_t pixel : display.shots[4].second)
        lit += pixel != 0;
    EXPECT_GT(lit, 2000u);
}

// After a robot is destroyed its remains stay on the screen. Going back to a tick after that,
// from near or from past a kept moment, shows the very picture that forward play showed there.
TEST(WatchGraphics, GoingBackShowsThePictureOfForwardPlayPixelForPixel) {
    const std::initializer_list<std::initializer_list<int>> destructs = {
        {op::add, 'A', 10001, 1},
        {op::variable_above + 1, 40, op::destruct}};  // ADD A A 1; IF A>40 DESTRUCT
    struct Case {
        int back_to;
        int paused_at;
    };
    for (const Case& c : {Case{60, 90}, Case{60, 1100}, Case{1030, 1100}}) {
        SCOPED_TRACE("back to " + std::to_string(c.back_to) + " from " +
                     std::to_string(c.paused_at));
        // The picture at the pause, and after going back from a later pause.
        auto picture = [&](std::vector<Typist::Typed> keys, int* dead) {
            Watched w(std::move(keys), 11);
            TitledScreens display;
            SoftwareGraphics graphics{display};
            Game g{Services{w.console, w.keyboard, w.clock, w.random, w.speaker, graphics}};
            g.settings.graphics_on = true;
            g.settings.bars_on = true;
            g.settings.sound_on = false;
            g.robot_count = 3;
            for (int r = 1; r <= 3; ++r) {
                g.robot(r).name = "R" + std::to_string(r);
                fake::load_program(g, r, r == 3 ? destructs : waits);
            }
            start_graphics(g);
            play_matches(g);
            *dead = g.robot(3).alive() ? 0 : 3;
            return display.shots.back().second;
        };
        int dead_forward = 0;
        int dead_back = 0;
        const auto forward = picture({{c.back_to - 1, ' '}, {0, 'q'}}, &dead_forward);
        std::vector<Typist::Typed> keys{{c.paused_at - 1, ' '}};
        for (int i = c.back_to; i < c.paused_at; ++i)
            keys.push_back({0, ','});
        keys.push_back({1, 'q'});
        const auto back = picture(keys, &dead_back);
        EXPECT_EQ(dead_forward, 3);
        EXPECT_EQ(dead_back, 3);
        // The remains of robot 3, red, are part of the picture.
        EXPECT_NE(std::count(forward.begin(), forward.end(), 4), 0);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < forward.size(); ++i)
            differ += forward[i] != back[i];
        EXPECT_EQ(differ, 0u);
    }
}

// The window's keys, through SDL's invisible video driver, pause and step the match.
TEST(WatchWindow, WindowKeysPauseStepAndNameTheMomentInTheTitle) {
    fake::ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
    fake::FakeConsole console;
    KeyQueue keys;
    SdlPresenter window(keys, "Varkonix");
    SoftwareGraphics graphics(window);
    fake::FakeClock clock;
    SeededRandom random(3);
    fake::FakeSpeaker speaker;
    Game g{Services{console, keys, clock, random, speaker, graphics}};
    g.settings.sound_on = false;
    g.robot_count = 2;
    for (int r = 1; r <= 2; ++r) {
        g.robot(r).name = "R" + std::to_string(r);
        fake::load_program(g, r, speeds_up);
    }
    start_graphics(g);
    ASSERT_FALSE(keys.ended());  // the window is open: keys can come
    // Space, Right, `.`, Left, `-`, Q: two ticks forward, one back, slower. An arrow types no
    // text: it comes as a key press alone.
    for (const char* typed : {" ", "right", ".", "left", "-", "q"}) {
        SDL_Event event{};
        if (typed == std::string_view("right") || typed == std::string_view("left")) {
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = typed[0] == 'r' ? SDLK_RIGHT : SDLK_LEFT;
        } else {
            event.type = SDL_TEXTINPUT;
            std::snprintf(event.text.text, sizeof event.text.text, "%s", typed);
        }
        SDL_PushEvent(&event);
    }
    window.idle(IdleTime{});
    play_matches(g);
    EXPECT_EQ(window.shown_title(), "Varkonix - match 1 - seed 0 - tick 2 - delay 0.01 s - paused");
    EXPECT_EQ(g.robot(1).speed, 10);  // as at tick 2, where Q ended the match
}

// Whatever a match does, stepping back k ticks and forward k again leaves exactly the state
// the match had before: robots, live count, counters and the random stream.
TEST(WatchReplay, BackAndForwardAgainGivesTheStateReachedWithoutStepping) {
    fake::InDirectory robots(VARKONIX_FIXTURES "/seeded");
    std::mt19937 pick(2024);
    for (int trial = 0; trial < 12; ++trial) {
        const std::uint64_t seed = pick();
        auto play_to = [&](std::vector<Typist::Typed> keys) {
            auto w = std::make_unique<Watched>(std::move(keys), seed);
            load_battle(w->g, {"seeded.cfg"});
            w->g.settings.match_count = 2;  // the second match starts from the first's state
            prepare_matches(w->g);
            play_matches(w->g);
            return w;
        };
        // The length of match 2, up to a limit for robots that never meet.
        const long length = play_to({{0, 'n'}, {5000, 'q'}})->keyboard.looks - 1;
        const int ticks = 1 + static_cast<int>(pick() % static_cast<unsigned>(length));
        const int back = 1 + static_cast<int>(pick() % static_cast<unsigned>(ticks));
        // Match 1 ends by N at once; in match 2 the watcher pauses at `ticks`, goes back, and
        // steps forward again, then Q ends the run there.
        std::vector<Typist::Typed> watched{{0, 'n'}, {ticks - 1, ' '}};
        for (int i = 0; i < back; ++i)
            watched.push_back({0, ','});
        for (int i = 0; i < back; ++i)
            watched.push_back({i == 0 ? 0 : 1, '.'});
        watched.push_back({1, 'q'});
        auto stepped = play_to(watched);
        auto straight = play_to({{0, 'n'}, {ticks - 1, 'q'}});
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(ticks) +
                     " ticks, back " + std::to_string(back));
        ASSERT_EQ(stepped->g.match_number, 2);
        EXPECT_TRUE(stepped->g.robots == straight->g.robots);
        EXPECT_EQ(stepped->g.alive_count, straight->g.alive_count);
        EXPECT_EQ(stepped->g.status_counter, straight->g.status_counter);
        EXPECT_EQ(stepped->g.pace_counter, straight->g.pace_counter);
        EXPECT_EQ(stepped->g.tick, straight->g.tick);
        EXPECT_EQ(stepped->random.next64(), straight->random.next64());
    }
}

}  // namespace
}  // namespace vx
