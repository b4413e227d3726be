#include "support/fatal.h"

#include <gtest/gtest.h>

#include "fakes/fakes.h"
#include "platform/run_end.h"
#include "support/clock_seconds.h"

namespace vx {
namespace {

TEST(Fatal, EveryMessage) {
    const std::vector<std::tuple<FatalCode, std::string, std::string>> cases = {
        {FatalCode::robot_not_found, "Bob.VX", "Robot \"Bob.VX\" not found."},
        {FatalCode::no_config_file, "", "Configuration file-name not specified."},
        {FatalCode::program_too_long, "Big.VX",
         "Robot \"Big.VX\" exceeds max file-length of 400 executable lines."},
        {FatalCode::too_many_robots, "", "Too many robots. Maximum is 6"},
        {FatalCode::unknown_identifier, "JUMP", "Unknown identifier \"JUMP\"."},
        {FatalCode::duplicate_spacing, "", "Duplicate spacing between identifiers."},
        {FatalCode::too_few_robots, "", "Insufficient number of robots for battle."},
        {FatalCode::reserved_word, "S", "Reserved word \"S\""},
        {FatalCode::value_out_of_range, "",
         "Variable declaration exceeds valid range of -9999 to 9999."},
    };
    for (const auto& [code, text, message] : cases) {
        EXPECT_EQ(fatal_message(code, text), message);
    }
}

TEST(Fatal, ReportsInLightGreyBetweenLineEndsAndEndsWithStatusOne) {
    fake::World w;
    w.console.text_color(3);
    w.console.write("listing");
    try {
        fatal_error(w.console, FatalCode::too_few_robots);
        FAIL() << "fatal_error returned";
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.status(), 1);
    }
    EXPECT_EQ(w.console.text(), "listing\nInsufficient number of robots for battle.\n\n");
    EXPECT_EQ(w.console.text_in(7), "Insufficient number of robots for battle.\n\n");
    EXPECT_EQ(w.console.color(), 7);
}

TEST(Fatal, AQuotedTokenIsWrittenAsFileText) {
    fake::World w;
    w.console.terminal = true;
    EXPECT_THROW(fatal_error(w.console, FatalCode::unknown_identifier, "\x1b[2J\x7f"), RunEnd);
    EXPECT_EQ(w.console.text(), "\nUnknown identifier \"^[[2J^?\".\n\n");
}

TEST(Fatal, GraphicsReports) {
    fake::World w;
    w.display.available = false;
    w.graphics.register_driver(GraphicsDriverFile::ega_vga);
    w.graphics.initgraph(0, 0);
    int code = w.graphics.graphresult();
    EXPECT_THROW(graphics_init_error_halt(w.console, w.graphics, code), RunEnd);
    EXPECT_EQ(w.console.text(), "Graphic initialization error.\n-2: No graphics display found\n");
}

TEST(ClockSeconds, SecondsSinceMidnight) {
    fake::FakeClock clock;
    clock.set(19, 0, 0, 0);
    EXPECT_DOUBLE_EQ(clock_seconds(clock), 68400.0);
    clock.set(23, 59, 59, 99);
    EXPECT_DOUBLE_EQ(clock_seconds(clock), 86399.99);
}

}  // namespace
}  // namespace vx
