#include "platform/clock.h"

#include <gtest/gtest.h>

#include <optional>

#include "fakes/fakes.h"

namespace vx {
namespace {

// A wait for a key is the open window's wait on its events, or else one sleep of its length.
TEST(SystemClock, AWaitForAKeyIsTheWindowsOrOneSleep) {
    struct Case {
        const char* what;
        std::optional<bool> window_waits;  // none: no hook
        int sleeps;
    };
    const Case cases[] = {
        {"no window hook", std::nullopt, 1},
        {"no window open", false, 1},
        {"the window waits", true, 0},
    };
    for (const Case& c : cases) {
        fake::FakeStopwatch time;
        SystemClock clock(time);
        int asked = 0;
        if (c.window_waits) {
            clock.set_input_hook([&asked, &c](int milliseconds) {
                asked = milliseconds;
                return *c.window_waits;
            });
        }
        clock.wait_for_input(40);
        EXPECT_EQ(time.sleeps, c.sleeps) << c.what;
        EXPECT_EQ(time.now, 40.0 * c.sleeps) << c.what;
        EXPECT_EQ(asked, c.window_waits ? 40 : 0) << c.what;
    }
}

// At full speed a wait ends at once and the time of day moves on by what it would have waited
// (past midnight too); a wait for a key, and every wait before full speed, is the clock's own.
TEST(FullSpeedClock, SkipsWaitsButMovesTheTimeOfDayOn) {
    fake::FakeClock real;
    real.set(23, 59, 59, 0);
    FullSpeedClock clock(real);
    clock.delay(30);
    clock.pause_briefly();
    EXPECT_EQ(real.delays, std::vector<int>{30});
    EXPECT_EQ(real.now_ms, (((23 * 60 + 59) * 60 + 59) * 1000LL) + 31);

    clock.set_full_speed();
    const long long before = real.now_ms;
    clock.delay(7000);
    clock.pause_briefly();
    clock.wait_for_input(40);
    EXPECT_EQ(real.delays, (std::vector<int>{30, 40})) << "only the wait for a key is waited";
    EXPECT_EQ(real.now_ms, before + 40);
    const TimeOfDay t = clock.time_of_day();
    // 23:59:59.03 and 40 ms waited, then 7 s and a hundredth skipped.
    EXPECT_EQ(t.hours, 0);
    EXPECT_EQ(t.minutes, 0);
    EXPECT_EQ(t.seconds, 6);
    EXPECT_EQ(t.hundredths, 8);
}

}  // namespace
}  // namespace vx
