#include "driver/run.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "driver/startup.h"
#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "platform/run_end.h"
#include "series/earlier.h"

namespace vx {
namespace {

// A clock on which the player closes the window during the first wait as long as the title's.
class ClosedInTheTitle : public fake::FakeClock {
  public:
    void delay(int milliseconds) override {
        if (milliseconds >= 1000) throw WindowClosed();
        FakeClock::delay(milliseconds);
    }
};

TEST(Run, ClosingTheWindowDuringTheTitleEndsTheRunAtOnce) {
    fake::TempDir dir;
    dir.write("Idler.VX", ":1\nDELAY 50\nGOTO 1\n");
    dir.write("two.cfg", "Idler\nIdler\n");
    fake::InDirectory in(dir.path());
    fake::World w;
    ClosedInTheTitle clock;
    Game game{Services{w.console, w.keyboard, clock, w.random, w.speaker, w.graphics}};
    w.console.set_text_mode(7);
    std::ostringstream errors;

    PlayOptions options;
    options.config_file = "two.cfg";
    options.seed = 5;
    EXPECT_EQ(run_program(game, options, errors, earlier_match_ticks), 0);
    EXPECT_EQ(errors.str(), "");
    EXPECT_FALSE(w.graphics.in_graphics_mode());
    EXPECT_EQ(w.console.text_mode(), 7) << "the text mode of the start";
    const std::string text = w.console.text();
    const std::string banner = std::string("\n") + product_name + " v" + product_version + "\n\n";
    ASSERT_GE(text.size(), banner.size());
    EXPECT_EQ(text.substr(text.size() - banner.size()), banner) << text;
    EXPECT_EQ(text.find("Match"), std::string::npos) << "no match is played";
    EXPECT_EQ(text.find("wins"), std::string::npos);
}

// --match K plays the K-1 matches before it (here: asks how long they last) only where their
// ticks place the status rows and the pace as in the whole run.
TEST(Run, MatchKAloneLooksAtTheEarlierMatchesOnlyWhereTheRowsShowThem) {
    fake::TempDir dir;
    dir.write("Idler.VX", ":1\nDELAY 50\nGOTO 1\n");
    dir.write("two.cfg", "-GN\n-TN\n-Q\n-R3\nIdler\nIdler\n");
    fake::InDirectory in(dir.path());
    struct Case {
        const char* what;
        std::function<void(PlayOptions&)> given;
        std::uint64_t match;
        std::uint64_t asked;  // the match the earlier ones were measured for; 0: none
    };
    const Case cases[] = {
        {"the configuration's run", [](PlayOptions&) {}, 3, 3},
        {"a trace on standard error", [](PlayOptions& o) { o.trace = {"1"}; }, 3, 3},
        {"all 16 bits count", [](PlayOptions& o) { o.matches = 65535; }, 65535, 65535},
        {"a batch's run", [](PlayOptions& o) { o.matches = 65536; }, 65536, 0},
        {"a trace to a file",
         [](PlayOptions& o) {
             o.trace = {"1"};
             o.trace_file = "trace.txt";
         },
         3, 0},
        {"a GIF", [](PlayOptions& o) { o.gif_file = "m.gif"; }, 3, 0},
        {"a replay", [](PlayOptions& o) { o.replay_file = "m.jsonl.gz"; }, 3, 0},
        {"a page", [](PlayOptions& o) { o.html_file = "m.html"; }, 3, 0},
    };
    for (const Case& c : cases) {
        fake::World w;
        std::ostringstream errors;
        PlayOptions options;
        options.config_file = "two.cfg";
        options.seed = 5;
        options.max_ticks = 3;
        options.match = c.match;
        c.given(options);
        std::uint64_t asked = 0;
        const EarlierTicks earlier = [&asked](const Game&, std::uint64_t before, std::uint32_t) {
            asked = before;
            return std::uint64_t{0};
        };
        EXPECT_EQ(run_program(w.game, options, errors, earlier), 0) << c.what << errors.str();
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_NE(w.console.text().find("Match #" + std::to_string(c.match) + "\n"),
                  std::string::npos)
            << c.what;
    }
}

}  // namespace
}  // namespace vx
