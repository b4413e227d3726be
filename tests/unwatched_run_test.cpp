// Recordings of a graphics battle where nobody watches: without a display, or with --full-speed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes/temp_dir.h"
#include "graphics/display.h"

namespace vx {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where no window opens the screen lives in memory and nobody is there to see it.
TEST(WindowOrMemory, OpensInMemoryWhereNoWindowOpens) {
    for (const bool window : {true, false}) {
        HeadlessDisplay shown;
        shown.available = window;
        int unseen = 0;
        WindowOrMemory screen(shown, [&unseen] { ++unseen; });
        Framebuffer pixels;
        const Palette palette{};
        EXPECT_TRUE(screen.open(pixels, palette));
        EXPECT_EQ(unseen, window ? 0 : 1);
        screen.set_title("Match 1");
        EXPECT_EQ(shown.title, "Match 1");
    }
}

struct Recorded {
    int status = -1;
    std::string out, gif, replay, page;
};

// A graphics battle with a pace (-D1 -N1: a wait every tick), recorded as a GIF, a replay and
// a page, or (without `gif`) as the last two alone, which draw nothing of their own.
Recorded record(const fake::TempDir& dir, const std::string& name, const std::string& display,
                const std::string& options, bool gif = true) {
    const std::string cfg = dir.write("battle.cfg", "-TN\n-D1\n-N1\nGunner\nWanderer\n");
    const std::string base = dir.path() + "/" + name;
    const fake::CommandResult r =
        fake::run_command("cd " VARKONIX_FIXTURES "/seeded && env -u DISPLAY -u WAYLAND_DISPLAY " +
                          display + " timeout 120 " VARKONIX_BINARY " --seed 3 --max-ticks 40 " +
                          options + (gif ? " --gif " + base + ".gif" : "") + " --replay " + base +
                          ".vxr --html " + base + ".html " + cfg + " </dev/null 2>/dev/null");
    Recorded recorded{r.status, r.output, gif ? read_file(base + ".gif") : "",
                      read_file(base + ".vxr"), read_file(base + ".html")};
    std::filesystem::remove(base + ".gif");
    std::filesystem::remove(base + ".vxr");
    std::filesystem::remove(base + ".html");
    return recorded;
}

// A window nobody sees stands for a display: the run waits at its pace. Without a display,
// or told that nobody watches, the same files come out, without the waits.
TEST(UnwatchedRun, MakesTheFilesOfAWatchedRunWithoutADisplay) {
    fake::TempDir dir;
    const Recorded watched = record(dir, "watched", "SDL_VIDEODRIVER=offscreen", "");
    ASSERT_EQ(watched.status, 0);
    ASSERT_FALSE(watched.gif.empty());
    ASSERT_FALSE(watched.replay.empty());
    ASSERT_FALSE(watched.page.empty());
    struct Case {
        const char* display;
        const char* options;
        bool gif;
    } const cases[] = {{"-u SDL_VIDEODRIVER", "", true},
                       {"-u SDL_VIDEODRIVER", "", false},
                       {"SDL_VIDEODRIVER=offscreen", "--full-speed", true}};
    for (const Case& c : cases) {
        const Recorded r = record(dir, "unwatched", c.display, c.options, c.gif);
        EXPECT_EQ(r.status, 0) << c.display;
        EXPECT_EQ(r.out, watched.out) << c.display;
        if (c.gif) {
            EXPECT_TRUE(r.gif == watched.gif) << c.display;
        }
        EXPECT_TRUE(r.replay == watched.replay) << c.display;
        EXPECT_TRUE(r.page == watched.page) << c.display;
    }
}

}  // namespace
}  // namespace vx
