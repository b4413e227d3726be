#include "driver/run.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vx
