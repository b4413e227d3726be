#include "graphics/software_graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fakes/screen_pixels.h"
#include "graphics/embedded_fonts.h"

namespace vx {
namespace {

using fake::lit_box;
using fake::lit_count;
using fake::LitBox;
using fake::Pixel;
using fake::pixels_in;

constexpr GraphicsDriverFile all_drivers[] = {GraphicsDriverFile::cga, GraphicsDriverFile::ega_vga,
                                              GraphicsDriverFile::hercules, GraphicsDriverFile::att,
                                              GraphicsDriverFile::pc3270};

class RecordingDisplay : public Display {
  public:
    bool open(const Framebuffer&, const Palette&) override {
        ++opened;
        return available;
    }
    void close() override { ++closed; }
    void drawn() override { ++changes; }
    bool available = true;
    int opened = 0;
    int closed = 0;
    int changes = 0;
};

class Library : public ::testing::Test {
  protected:
    void register_all() {
        for (GraphicsDriverFile d : all_drivers)
            ASSERT_GE(g.register_driver(d), 0);
        for (GraphicsFont f : {GraphicsFont::gothic, GraphicsFont::sans_serif, GraphicsFont::small,
                               GraphicsFont::triplex}) {
            ASSERT_GE(g.register_font(f), 0);
        }
    }
    void open(int driver, int mode = 0) {
        register_all();
        g.initgraph(driver, mode);
        ASSERT_EQ(g.graphresult(), graph_error::ok) << driver << "/" << mode;
    }
    const Framebuffer& screen() const { return g.screen(); }

    RecordingDisplay display;
    SoftwareGraphics g{display};
};

TEST_F(Library, DriversAndTheirModes) {
    struct Case {
        int driver, mode, width, height, colors;
    };
    const Case cases[] = {
        {0, 0, 640, 480, 16}, {1, 0, 320, 200, 4},  {2, 0, 320, 200, 4},  {3, 0, 640, 200, 16},
        {4, 0, 640, 200, 16}, {5, 0, 640, 350, 2},  {7, 0, 720, 348, 2},  {8, 0, 320, 200, 4},
        {9, 0, 640, 200, 16}, {10, 0, 720, 350, 2}, {9, 1, 640, 350, 16}, {9, 2, 640, 480, 16},
        {1, 4, 640, 200, 2},  {0, 7, 640, 480, 16},  // detection ignores the mode asked for
    };
    register_all();
    for (const Case& c : cases) {
        g.initgraph(c.driver, c.mode);
        ASSERT_EQ(g.graphresult(), graph_error::ok) << c.driver << "/" << c.mode;
        EXPECT_EQ(g.getmaxx(), c.width - 1) << c.driver;
        EXPECT_EQ(g.getmaxy(), c.height - 1) << c.driver;
        EXPECT_EQ(g.getmaxcolor(), c.colors - 1) << c.driver;
        EXPECT_EQ(g.palette().size(), static_cast<std::size_t>(c.colors));
        EXPECT_TRUE(g.in_graphics_mode());
    }
}

TEST_F(Library, FailedInitgraphLeavesTextModeAndSaysWhy) {
    struct Case {
        int driver, mode;
        bool registered, display;
        int code;
    };
    const Case cases[] = {
        {6, 0, true, true, graph_error::file_not_found},  // IBM 8514: no driver carried
        {11, 0, true, true, graph_error::invalid_driver},
        {-2, 0, true, true, graph_error::invalid_driver},
        {9, 3, true, true, graph_error::invalid_mode},
        {0, 0, true, false, graph_error::not_detected},
        {9, 0, true, false, graph_error::not_detected},
        {9, 0, false, true, graph_error::file_not_found},  // the driver was never registered
    };
    for (const Case& c : cases) {
        RecordingDisplay d;
        d.available = c.display;
        SoftwareGraphics lib(d);
        if (c.registered) {
            for (GraphicsDriverFile f : all_drivers)
                lib.register_driver(f);
        }
        lib.initgraph(c.driver, c.mode);
        EXPECT_EQ(lib.graphresult(), c.code) << c.driver;
        EXPECT_EQ(lib.graphresult(), graph_error::ok) << "reading the result clears it";
        EXPECT_FALSE(lib.in_graphics_mode());
        EXPECT_NE(lib.grapherrormsg(c.code), lib.grapherrormsg(graph_error::ok));
    }
    EXPECT_EQ(g.grapherrormsg(graph_error::not_detected), "No graphics display found");
}

TEST(Palettes, SixteenFourAndTwoColours) {
    const Palette sixteen = mode_palette(16);
    ASSERT_EQ(sixteen.size(), 16u);
    EXPECT_EQ(sixteen[1], (Rgb{0x00, 0x00, 0xAA}));  // blue
    EXPECT_EQ(sixteen[9], (Rgb{0x55, 0x55, 0xFF}));  // light blue
    EXPECT_EQ(sixteen[15], (Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(mode_palette(4), (Palette{sixteen[0], sixteen[10], sixteen[12], sixteen[14]}));
    EXPECT_EQ(mode_palette(2), (Palette{sixteen[0], sixteen[15]}));
}

TEST_F(Library, ColoursAboveTheModeKeepOnlyItsLowBits) {
    struct Case {
        int driver, color, stored;
    };
    const Case cases[] = {{1, 15, 3}, {1, 8, 0}, {1, 7, 3}, {5, 7, 1}, {5, 8, 0}, {9, 15, 15}};
    for (const Case& c : cases) {
        open(c.driver);
        g.putpixel(3, 4, c.color);
        g.setcolor(c.color);
        g.line(5, 4, 5, 4);
        EXPECT_EQ(screen().at(3, 4), c.stored) << c.driver << " " << c.color;
        EXPECT_EQ(screen().at(5, 4), c.stored) << c.driver << " " << c.color;
    }
}

TEST_F(Library, LinesIncludeBothEndsInEitherDirection) {
    struct Case {
        int x1, y1, x2, y2, count;
    };
    const Case cases[] = {
        {10, 10, 20, 15, 11}, {20, 15, 10, 10, 11}, {30, 5, 30, 25, 21},
        {0, 0, 639, 0, 640},  {50, 50, 40, 60, 11}, {7, 7, 7, 7, 1},
    };
    open(0);
    for (const Case& c : cases) {
        g.cleardevice();
        g.setcolor(14);
        g.line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(lit_count(screen()), c.count) << c.x1 << "," << c.y1;
        EXPECT_EQ(screen().at(c.x1, c.y1), 14);
        EXPECT_EQ(screen().at(c.x2, c.y2), 14);
    }
}

TEST_F(Library, RectangleOutlineAndInclusiveBar) {
    open(0);
    g.setcolor(1);
    g.rectangle(10, 20, 30, 25);
    EXPECT_EQ(lit_count(screen()), 2 * 21 + 2 * 4);
    EXPECT_EQ(screen().at(30, 25), 1);
    EXPECT_EQ(screen().at(20, 22), 0);

    g.cleardevice();
    g.setfillstyle_solid(4);
    g.bar(8, 9, 5, 6);  // corners in any order
    const LitBox box = lit_box(screen(), 4);
    EXPECT_EQ(box.count, 16);
    EXPECT_EQ((Pixel{box.left, box.top}), (Pixel{5, 6}));
    EXPECT_EQ((Pixel{box.right, box.bottom}), (Pixel{8, 9}));
}

TEST_F(Library, ViewportMovesTheOriginAndClips) {
    open(0);
    g.setviewport(100, 100, 199, 149, true);
    g.setcolor(2);
    g.line(-50, 10, 500, 10);
    g.putpixel(0, 0, 3);
    g.putpixel(100, 0, 3);  // right of the viewport
    g.setfillstyle_solid(5);
    g.bar(90, 40, 120, 60);
    LitBox line = lit_box(screen(), 2);
    EXPECT_EQ(line.left, 100);
    EXPECT_EQ(line.right, 199);
    EXPECT_EQ(line.top, 110);
    EXPECT_EQ(pixels_in(screen(), 3), (std::vector<Pixel>{{100, 100}}));
    LitBox bar = lit_box(screen(), 5);
    EXPECT_EQ(bar.left, 190);
    EXPECT_EQ(bar.right, 199);
    EXPECT_EQ(bar.bottom, 149);

    g.cleardevice();  // the whole screen, whatever the viewport
    EXPECT_EQ(lit_count(screen()), 0);
    g.setviewport(100, 100, 199, 149, false);
    g.line(-50, 10, 800, 10);
    line = lit_box(screen(), 2);
    EXPECT_EQ(line.left, 50);
    EXPECT_EQ(line.right, 639);  // only the screen's edge cuts now

    g.setviewport(10, 10, 640, 20, true);  // reaches past the screen: refused
    EXPECT_EQ(g.graphresult(), graph_error::error);
    g.putpixel(0, 0, 3);
    EXPECT_EQ(screen().at(100, 100), 3);  // the old viewport is still in force
}

TEST_F(Library, CirclesAreRoundOnAFourByThreeScreen) {
    struct Case {
        int driver, mode, radius, vertical;
    };
    const Case cases[] = {
        {9, 2, 10, 10},                 // 640 x 480: square pixels
        {9, 2, 1, 1},   {9, 0, 10, 4},  // 640 x 200: pixels 2.4 times as high as wide
        {9, 1, 30, 22},                 // 640 x 350
        {7, 0, 20, 13},                 // 720 x 348
        {1, 0, 12, 10},                 // 320 x 200
    };
    for (const Case& c : cases) {
        open(c.driver, c.mode);
        g.setcolor(1);
        g.circle(100, 100, c.radius);
        const LitBox box = lit_box(screen(), 1);
        EXPECT_EQ(box.left, 100 - c.radius) << c.driver << "/" << c.mode;
        EXPECT_EQ(box.right, 100 + c.radius);
        EXPECT_EQ(box.top, 100 - c.vertical);
        EXPECT_EQ(box.bottom, 100 + c.vertical);
        EXPECT_EQ(screen().at(100, 100), 0);
        for (const Pixel& p : pixels_in(screen(), 1)) {
            const double dx = (p.x - 100.0) / c.radius;
            const double dy = (p.y - 100.0) / c.vertical;
            EXPECT_NEAR(std::hypot(dx, dy), 1.0, 1.0 / c.vertical) << p.x << "," << p.y;
        }
    }
}

TEST_F(Library, CircleOfRadiusZeroIsAPoint) {
    open(0);
    g.setcolor(1);
    g.circle(50, 60, 0);
    EXPECT_EQ(pixels_in(screen(), 1), (std::vector<Pixel>{{50, 60}}));
}

TEST_F(Library, StrokedTextStartsAtItsTopLeftCornerAndIsAsWideAsTextwidth) {
    open(0);
    const std::string title = "VARKONIX";
    g.settextstyle(GraphicsFont::triplex, 4);
    const int natural = g.textwidth(title);
    g.settextstyle(GraphicsFont::triplex, 7);
    const int wide = g.textwidth(title);
    EXPECT_GT(natural, 100);
    EXPECT_EQ(wide, natural * 2);

    g.setcolor(15);
    g.outtextxy(100, 50, title);
    const LitBox box = lit_box(screen(), 15);
    EXPECT_GE(box.left, 100);
    EXPECT_LE(box.left, 110);
    EXPECT_LE(box.right, 100 + wide);
    EXPECT_GE(box.right, 100 + wide - 10);
    // Capitals stand 4 font units below the top of the cell, 8 pixels at twice the size.
    EXPECT_EQ(box.top, 58);
    EXPECT_EQ(box.bottom, 58 + 2 * 21);
}

TEST_F(Library, StrokedLettersKeepTheirShapeOnAFourByThreeScreen) {
    // Height over width of a letter, relative to the same letter on square pixels: as circles,
    // letters on 640 x 200 and 640 x 350 are drawn flatter so that they look the same.
    struct Case {
        int mode;
        double squeeze;
    };
    const auto shape = [this](int mode) {
        open(9, mode);
        g.settextstyle(GraphicsFont::triplex, 7);
        g.setcolor(15);
        g.outtextxy(100, 20, "H");
        const LitBox box = lit_box(screen(), 15);
        return static_cast<double>(box.bottom - box.top + 1) / (box.right - box.left + 1);
    };
    const double square = shape(2);  // 640 x 480
    for (const Case c : {Case{0, 200.0 / 480}, Case{1, 350.0 / 480}}) {
        EXPECT_NEAR(shape(c.mode) / square, c.squeeze, 0.06) << c.mode;
    }
}

TEST_F(Library, TextIsClippedToTheViewport) {
    open(0);
    g.setviewport(0, 0, 99, 99, true);
    g.settextstyle(GraphicsFont::gothic, 10);
    g.setcolor(15);
    g.outtextxy(40, 40, "Gothic");
    const LitBox box = lit_box(screen(), 15);
    EXPECT_GT(box.count, 0);
    EXPECT_EQ(box.right, 99);
    EXPECT_EQ(box.bottom, 99);
}

TEST_F(Library, DefaultFontNeedsNoRegistrationAndStandsInForAMissingFont) {
    g.register_driver(GraphicsDriverFile::ega_vga);
    g.initgraph(0, 0);
    ASSERT_EQ(g.graphresult(), graph_error::ok);
    g.settextstyle(GraphicsFont::default_font, 2);
    const int default_width = g.textwidth("Score 12");
    EXPECT_GT(default_width, 0);
    g.settextstyle(GraphicsFont::triplex, 2);  // never registered
    EXPECT_EQ(g.graphresult(), graph_error::font_not_found);
    EXPECT_EQ(g.textwidth("Score 12"), default_width);
    g.outtextxy(0, 0, "Score 12");
    const LitBox box = lit_box(screen(), 15);
    EXPECT_GT(box.count, 0);
    EXPECT_LE(box.bottom, 16);  // two 8-pixel cells high
}

TEST(FontRegistration, UnreadableFontDataFails) {
    HeadlessDisplay display;
    SoftwareGraphics::FontTexts texts = SoftwareGraphics::embedded_fonts();
    texts[static_cast<std::size_t>(GraphicsFont::gothic)] = "not a font";
    SoftwareGraphics g(display, texts);
    EXPECT_GE(g.register_font(GraphicsFont::triplex), 0);
    EXPECT_LT(g.register_font(GraphicsFont::gothic), 0);
    const int code = g.graphresult();
    EXPECT_EQ(code, graph_error::invalid_font);
    EXPECT_EQ(g.grapherrormsg(code), "Font data cannot be read");
}

TEST_F(Library, ShowsEveryChangeAndClosesOnRestore) {
    g.setcolor(3);
    g.line(0, 0, 10, 10);  // before initgraph: nothing to draw on
    EXPECT_EQ(display.changes, 0);
    open(0);
    EXPECT_EQ(display.opened, 1);
    g.line(0, 0, 10, 10);
    g.bar(0, 0, 1, 1);
    EXPECT_EQ(display.changes, 2);
    g.restorecrtmode();
    EXPECT_EQ(display.closed, 1);
    EXPECT_FALSE(g.in_graphics_mode());
    g.line(0, 0, 10, 10);
    EXPECT_EQ(display.changes, 2);
}

}  // namespace
}  // namespace vx
