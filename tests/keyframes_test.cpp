// Going back in a watched match: replaying from the nearest kept moment gives exactly the state
// that playing straight to that tick gives, however far the match has gone.
#include "driver/keyframes.h"

#include <gtest/gtest.h>

#include <memory>

#include "driver/match_loop.h"
#include "driver/startup.h"
#include "exec/turns.h"
#include "fakes/current_dir.h"
#include "fakes/fakes.h"

namespace vx {
namespace {

struct Battle {
    explicit Battle(std::uint64_t seed) : random(seed) {
        fake::InDirectory robots(VARKONIX_FIXTURES "/long");
        load_battle(g, {"long.cfg"});
        prepare_matches(g);
        begin_match(g, 1);
    }
    // Plays on to `tick`, keeping moments in `frames` when given.
    void play_to(std::uint32_t tick, KeyFrames* frames = nullptr) {
        if (frames != nullptr && g.tick == 0) frames->match_started(g);
        while (g.tick < tick) {
            play_step(g);
            if (frames != nullptr) frames->tick_played(g);
        }
    }

    SilentConsole console;
    KeyQueue keys;
    fake::FakeClock clock;
    SeededRandom random;
    fake::FakeSpeaker speaker;
    HeadlessDisplay display;
    SoftwareGraphics graphics{display};
    Game g{Services{console, keys, clock, random, speaker, graphics}};
};

struct BackCase {
    std::uint32_t played;
    std::uint32_t back_to;
};

TEST(KeyFrames, GoingBackGivesTheStateOfPlayingStraightThere) {
    const BackCase cases[] = {{5000, 4500}, {5000, 2048},   {5000, 2047},    {5000, 0},
                              {5000, 5000}, {600000, 1000}, {600000, 599000}};
    for (const BackCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.played) + " back to " + std::to_string(c.back_to));
        KeyFrames frames;
        Battle watched(7);
        watched.play_to(c.played, &frames);
        EXPECT_LE(frames.kept(), KeyFrames::most_kept);
        if (c.played > KeyFrames::most_kept * KeyFrames::first_spacing) {
            EXPECT_EQ(frames.spacing(), 2 * KeyFrames::first_spacing);
        }
        frames.go_back_to(watched.g, c.back_to);
        Battle straight(7);
        straight.play_to(c.back_to);
        ASSERT_EQ(straight.g.live_robots(), 3);
        EXPECT_TRUE(watched.g.robots == straight.g.robots);
        EXPECT_EQ(watched.g.alive_count, straight.g.alive_count);
        EXPECT_EQ(watched.g.status_counter, straight.g.status_counter);
        EXPECT_EQ(watched.g.pace_counter, straight.g.pace_counter);
        EXPECT_EQ(watched.g.tick, c.back_to);
        EXPECT_EQ(watched.random.next64(), straight.random.next64());
        // And on from there as if never stepped.
        watched.play_to(c.played);
        straight.play_to(c.played);
        EXPECT_TRUE(watched.g.robots == straight.g.robots);
    }
}

}  // namespace
}  // namespace vx
