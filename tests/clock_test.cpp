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

}  // namespace
}  // namespace vx
