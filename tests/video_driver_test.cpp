/*
 * Checks two decisions taken from a video driver's name: whether it counts as a display, given the
 * drivers requested, and whether it can sleep until an event.
 */
#include "window/video_driver.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(VideoDriver, InvisibleDriversCountOnlyWhenAskedFor) {
    struct Case {
        const char* picked;
        const char* requested;
        bool display;
    };
    // The request is a comma-separated list matched by whole names in either case: "x11,dummy"
    // admits dummy, but "offscreen2" does not admit offscreen, nor does asking for another
    // invisible driver.
    const Case cases[] = {
        {"x11", "", true},
        {"wayland", "", true},
        {"offscreen", "", false},  // SDL's fallback when no display is reachable
        {"dummy", "", false},
        {"offscreen", "offscreen", true},
        {"offscreen", "OFFSCREEN", true},
        {"dummy", "x11,dummy", true},
        {"offscreen", "dummy", false},
        {"offscreen", "offscreen2", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(counts_as_display(c.picked, c.requested), c.display)
            << c.picked << " / " << c.requested;
    }
}

TEST(VideoDriver, OnlyX11AndWaylandSleepUntilAnEvent) {
    for (const char* name : {"x11", "wayland", "X11"})
        EXPECT_TRUE(waits_for_events(name)) << name;
    for (const char* name : {"offscreen", "dummy", "kmsdrm", ""})
        EXPECT_FALSE(waits_for_events(name)) << name;
}

}  // namespace
}  // namespace vx
