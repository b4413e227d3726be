// A match allocates nothing: every table it needs exists before the first tick, in the text
// display and in graphics mode alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "display/arena.h"
#include "display/graphics_start.h"
#include "driver/match_loop.h"
#include "fakes/fakes.h"
#include "lang/loader.h"
#include "lang/reset.h"
#include "series/match_line.h"

namespace {

// Counts every allocation of this test program.
std::atomic<long> allocations{0};

}  // namespace

// These replace the program's allocation functions, which GCC cannot tell from mismatched pairs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace vx {
namespace {

// A clock that keeps no record of its waits (the recording fakes grow their records as they go).
class QuietClock : public Clock {
  public:
    TimeOfDay time_of_day() override { return {}; }
    void delay(int) override {}
    void pause_briefly() override {}
};

// The six sample robots, writing their status rows into /dev/null through the real console.
struct SampleBattle {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> null{std::fopen("/dev/null", "w"),
                                                         &std::fclose};
    StreamConsole console{null.get(), false};
    fake::FakeKeyboard keyboard;
    QuietClock clock;
    SeededRandom random{11};
    SilentSpeaker speaker;
    HeadlessDisplay display;
    SoftwareGraphics graphics{display};
    Game game{Services{console, keyboard, clock, random, speaker, graphics}};

    explicit SampleBattle(bool graphics_on) {
        game.settings.graphics_on = graphics_on;
        game.settings.bars_on = true;
        game.settings.status_interval = 1;
        EXPECT_EQ(chdir(VARKONIX_EXAMPLES), 0);
        for (const char* name : {"Sniper", "Rammer", "Duellist", "Crawler", "Dodger", "Hunter"}) {
            game.robot(++game.robot_count).name = name;
            load_robot(game, game.robot_count);
        }
        if (graphics_on) start_graphics(game);
    }

    // Allocations made by `ticks` ticks, starting new matches as they end.
    long allocations_in(int ticks) {
        const long before = allocations.load();
        for (int t = 0; t < ticks; ++t) {
            play_tick(game);
            if (game.alive_count <= 1) {
                draw_arena_frame(game);
                for (int r = 1; r <= game.robot_count; ++r)
                    reset_robot(game, r);
            }
        }
        return allocations.load() - before;
    }
};

TEST(Allocation, TicksAllocateNothing) {
    for (bool graphics_on : {false, true}) {
        SampleBattle battle(graphics_on);
        battle.allocations_in(1);  // the console's buffers settle on the first refresh
        EXPECT_EQ(battle.allocations_in(20000), 0) << (graphics_on ? "graphics" : "text");
    }
}

TEST(Allocation, AResultsLineIntoAReusedBufferAllocatesNothing) {
    MatchRecord record;
    record.robot_count = 6;
    for (int r = 1; r <= 6; ++r)
        record.robots[static_cast<std::size_t>(r)].stats.damage_taken.fill(4000000000u);
    std::string line;
    for (const bool league : {false, true}) {
        append_match_line(line, record, league);  // the buffer grows to the line's size once
        const long before = allocations.load();
        for (int m = 0; m < 100; ++m) {
            line.clear();
            append_match_line(line, record, league);
        }
        EXPECT_EQ(allocations.load() - before, 0) << (league ? "league" : "run");
    }
}

}  // namespace
}  // namespace vx
