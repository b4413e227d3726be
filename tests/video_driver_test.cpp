/*
 * Checks with plain strings how a video driver is picked and treated: which names are tried,
 * whether the one picked counts as a display, and whether it can sleep until an event. Each case
 * passes its settings as arguments, so none opens a window or changes the environment.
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
    // A request is split at commas and matched by whole names, whatever their case: "x11,dummy"
    // asks for dummy, but "offscreen2" does not ask for offscreen.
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
    // An empty name must give false as well.
    for (const char* name : {"offscreen", "dummy", "kmsdrm", ""})
        EXPECT_FALSE(waits_for_events(name)) << name;
}

// Without a socket, an absolute display path or a runtime folder the Wayland client library
// cannot connect, and complains on standard error when tried: it is left out.
TEST(VideoDriver, WaylandIsTriedOnlyWhereItCanBeReached) {
    struct Case {
        const char* socket;
        const char* display;
        const char* runtime_dir;
        bool reachable;
    };
    // One usable setting is enough. The bare name "wayland-0" needs an absolute runtime folder to
    // be found in, while "/tmp/wayland-0" needs none.
    const Case cases[] = {
        {"", "", "", false},
        {"", "wayland-0", "", false},
        {"", "wayland-0", "relative/dir", false},
        {"", "", "/run/user/1000", true},
        {"", "/tmp/wayland-0", "", true},
        {"5", "", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wayland_reachable(c.socket, c.display, c.runtime_dir), c.reachable)
            << c.display << " / " << c.runtime_dir;
    }
    const std::vector<std::string> compiled = {"x11", "wayland", "kmsdrm", "offscreen"};
    // The flag removes only wayland; the others keep their compiled order, which is the order of
    // trying.
    EXPECT_EQ(video_drivers_to_try(compiled, true), "x11,wayland,kmsdrm,offscreen");
    EXPECT_EQ(video_drivers_to_try(compiled, false), "x11,kmsdrm,offscreen");
}

}  // namespace
}  // namespace vx
