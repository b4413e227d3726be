/*
 * Checks how start_graphics brings the graphics up: it registers drivers and fonts, calls
 * initgraph, then stores the screen's limits in the game. A failure prints a report on the console
 * and ends the run by throwing RunEnd, which the helper start() turns into an exit status the
 * tests can compare. The first two tests use the fake world's own graphics and vary the driver
 * number and the display. The last two put a logging subclass in its place, whose log shows the
 * order of the calls and how far the start-up got.
 */
#include "display/graphics_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "platform/run_end.h"

namespace vx {
namespace {

// Runs the start-up and gives the exit status it ended with, or nothing when it returned.
std::optional<int> start(Game& game) {
    try {
        start_graphics(game);
        return std::nullopt;
    } catch (const RunEnd& end) {
        // Only RunEnd is turned into a value; an exception of another type passes through and
        // fails the test.
        return end.status();
    }
}

TEST(GraphicsStart, OpensTheFirstModeOfTheDriverAndRecordsItsSize) {
    struct Case {
        std::int16_t driver;
        int max_x, max_y, max_color;
    };
    // The limits are the largest valid values, one below the sizes: driver 1 has 320 x 200 pixels
    // in 4 colours, hence 319, 199 and 3.
    const Case cases[] = {
        {0, 639, 479, 15}, {9, 639, 199, 15}, {1, 319, 199, 3}, {5, 639, 349, 1}, {10, 719, 349, 1},
    };
    for (const Case& c : cases) {
        fake::World w;
        // Set before the start, since start_graphics has to note the text mode in saved_text_mode,
        // checked below.
        w.console.set_text_mode(7);
        w.game.settings.graphics_driver = c.driver;
        ASSERT_EQ(start(w.game), std::nullopt) << w.console.text();
        EXPECT_EQ(w.game.max_x, c.max_x) << c.driver;
        EXPECT_EQ(w.game.max_y, c.max_y) << c.driver;
        EXPECT_EQ(w.game.max_color, c.max_color) << c.driver;
        EXPECT_EQ(w.game.saved_text_mode, 7);
        EXPECT_TRUE(w.graphics.in_graphics_mode());
        EXPECT_EQ(w.console.text(), "");
    }
}

TEST(GraphicsStart, FailedInitgraphIsReportedWithStatusOne) {
    struct Case {
        std::int16_t driver;
        bool display;
        const char* report;
    };
    // The first three rows fail on the driver number although a display is there. Drivers 0 and 1
    // open in the test above, so here only the missing display stops them.
    const Case cases[] = {
        {6, true, "-3: No driver for this graphics adapter"},
        {11, true, "-4: Unknown graphics driver number"},
        {-1, true, "-4: Unknown graphics driver number"},
        {0, false, "-2: No graphics display found"},
        {1, false, "-2: No graphics display found"},
    };
    for (const Case& c : cases) {
        fake::World w;
        w.display.available = c.display;
        w.game.settings.graphics_driver = c.driver;
        EXPECT_EQ(start(w.game), 1) << c.driver;
        EXPECT_EQ(w.console.text(),
                  "Graphic initialization error.\n" + std::string(c.report) + "\n");
        EXPECT_FALSE(w.graphics.in_graphics_mode());
    }
}

// The real library, logging every registration; it can be told to refuse one driver.
class LoggingGraphics : public SoftwareGraphics {
  public:
    using SoftwareGraphics::SoftwareGraphics;
    // The call is logged before it can be refused, so the log counts the failing registration too.
    // A refused driver never reaches the base class; its error waits in pending_ for graphresult.
    int register_driver(GraphicsDriverFile d) override {
        log.push_back("driver " + std::to_string(static_cast<int>(d)));
        if (d == refused) {
            pending_ = graph_error::invalid_driver;
            return pending_;
        }
        return SoftwareGraphics::register_driver(d);
    }
    int register_font(GraphicsFont f) override {
        log.push_back("font " + std::to_string(static_cast<int>(f)));
        return SoftwareGraphics::register_font(f);
    }
    // A made-up error goes ahead of the library's own result and is cleared once read, so it is
    // reported a single time.
    int graphresult() override {
        const int r = pending_ != 0 ? pending_ : SoftwareGraphics::graphresult();
        pending_ = 0;
        return r;
    }
    void initgraph(int driver, int mode) override {
        log.push_back("initgraph " + std::to_string(driver) + " " + std::to_string(mode));
        SoftwareGraphics::initgraph(driver, mode);
    }
    // While empty it equals no driver, so nothing is refused.
    std::optional<GraphicsDriverFile> refused;
    std::vector<std::string> log;

  private:
    int pending_ = 0;
};

TEST(GraphicsStart, RegistersDriversThenFontsInOrderBeforeInitgraph) {
    fake::World w;
    LoggingGraphics graphics(w.display);
    // A second Game shares the world's fakes but has the logging graphics as its service.
    Game game(Services{w.console, w.keyboard, w.clock, w.random, w.speaker, graphics});
    game.settings.graphics_driver = 3;
    ASSERT_EQ(start(game), std::nullopt);
    // Comparing the whole log also rules out extra or repeated calls. Fonts go from 4 down to 1,
    // and initgraph gets the driver from the settings with mode 0.
    EXPECT_EQ(graphics.log,
              (std::vector<std::string>{"driver 0", "driver 1", "driver 2", "driver 3", "driver 4",
                                        "font 4", "font 3", "font 2", "font 1", "initgraph 3 0"}));
}

TEST(GraphicsStart, ARefusedRegistrationNamesTheItemAndStops) {
    struct Case {
        std::optional<GraphicsDriverFile> driver;
        std::optional<GraphicsFont> font;  // its data is unreadable
        const char* report;
        // The five drivers come first, so a failure at Gothic, the first font, gives 5 + 1 = 6. As
        // initgraph is logged too, an exact count shows it was not reached.
        std::size_t registrations;  // made up to and including the failing one
    };
    const Case cases[] = {
        {GraphicsDriverFile::cga, {}, "CGA: Unknown graphics driver number", 1},
        {GraphicsDriverFile::ega_vga, {}, "EGA/VGA: Unknown graphics driver number", 2},
        {GraphicsDriverFile::hercules, {}, "Herc: Unknown graphics driver number", 3},
        {GraphicsDriverFile::att, {}, "AT&T: Unknown graphics driver number", 4},
        {GraphicsDriverFile::pc3270, {}, "PC 3270: Unknown graphics driver number", 5},
        {{}, GraphicsFont::gothic, "Gothic: Font data cannot be read", 6},
        {{}, GraphicsFont::sans_serif, "SansSerif: Font data cannot be read", 7},
        {{}, GraphicsFont::small, "Small: Font data cannot be read", 8},
        {{}, GraphicsFont::triplex, "Triplex: Font data cannot be read", 9},
    };
    for (const Case& c : cases) {
        fake::World w;
        SoftwareGraphics::FontTexts texts = SoftwareGraphics::embedded_fonts();
        // The font's enumerator is its index in the texts. Unlike a refused driver, this error
        // comes from the real library trying to read the data.
        if (c.font) texts[static_cast<std::size_t>(*c.font)] = "broken";
        LoggingGraphics graphics(w.display, texts);
        graphics.refused = c.driver;
        Game game(Services{w.console, w.keyboard, w.clock, w.random, w.speaker, graphics});
        EXPECT_EQ(start(game), 1) << c.report;
        EXPECT_EQ(w.console.text(), std::string(c.report) + "\n");
        EXPECT_EQ(graphics.log.size(), c.registrations) << c.report;
    }
}

}  // namespace
}  // namespace vx
