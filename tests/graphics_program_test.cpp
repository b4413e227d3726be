// End-to-end runs of build/varkonix in graphics mode, without a display.
#include <gtest/gtest.h>

#include <string>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

// Runs the duel fixture's robots with graphics on and the given extra option lines, under
// `environment` (a prefix for env(1)).
fake::CommandResult run_graphics(const std::string& environment, const std::string& options) {
    fake::TempDir dir;
    const std::string config =
        dir.write("graphics.cfg", "-TN\n-Q\n" + options + "Sitter\nBomber\n");
    return fake::run_command("cd " VARKONIX_FIXTURES "/duel && env -u DISPLAY -u WAYLAND_DISPLAY " +
                             environment + " timeout 60 " + VARKONIX_BINARY + " " + config +
                             " </dev/null 2>&1");
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(GraphicsProgram, FailedGraphicsStartUpEndsWithStatusOne) {
    struct Case {
        const char* environment;
        const char* options;
        const char* report;
    };
    const Case cases[] = {
        {"SDL_VIDEODRIVER=offscreen", "-M6\n", "-3: No driver for this graphics adapter"},
        {"SDL_VIDEODRIVER=offscreen", "-M11\n", "-4: Unknown graphics driver number"},
        // Nothing to show a window on: SDL's invisible fallback does not count.
        {"-u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR", "", "-2: No graphics display found"},
    };
    for (const Case& c : cases) {
        const fake::CommandResult r = run_graphics(c.environment, c.options);
        EXPECT_EQ(r.status, 1) << r.output;
        // Without a display, standard error says how to play all the same.
        const bool no_display = std::string(c.report).starts_with("-2:");
        const std::string hint =
            no_display ? "varkonix: no graphics display could be opened: put -GN in the "
                         "configuration to follow the battle as text, or run with "
                         "SDL_VIDEODRIVER=offscreen to play it in an invisible window\n"
                       : "";
        const std::string report =
            "\n\n\n\nGraphic initialization error.\n" + std::string(c.report) + "\n" + hint;
        EXPECT_TRUE(ends_with(r.output, report)) << r.output;
        // Without a display nothing else is said: the Wayland client library's complaint of no
        // runtime folder is not.
        if (no_display) {
            EXPECT_EQ(r.output.find("XDG_RUNTIME_DIR"), std::string::npos) << r.output;
        }
    }
}

TEST(GraphicsProgram, ABattleRunsToItsResultsWithoutADisplayWhenAskedForTheOffscreenDriver) {
    // The bomber destroys itself in the first tick: the sitter wins, drawn on a graphics screen.
    for (const char* driver : {"offscreen", "dummy"}) {
        for (const char* options : {"", "-M1\n-A\n", "-M5\n"}) {
            const fake::CommandResult r =
                run_graphics(std::string("SDL_VIDEODRIVER=") + driver, options);
            EXPECT_EQ(r.status, 0) << driver << " " << options << "\n" << r.output;
            EXPECT_EQ(r.output.find("Graphic initialization error."), std::string::npos);
            EXPECT_NE(r.output.find("\nThe winner is SITTER #1 ("), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("Match #"), std::string::npos) << "no text status in graphics";
        }
    }
}

}  // namespace
}  // namespace vx
