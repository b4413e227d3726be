#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The whole screen and the state of drawing (viewport, colours), as save_screen took them.
struct ScreenState {
    std::vector<std::uint8_t> pixels;
    int viewport[4] = {0, 0, -1, -1};
    bool clip = true;
    std::uint8_t color = 0;
    std::uint8_t fill_color = 0;
};

// The linked-in drivers and stroked fonts, registered before initgraph.
enum class GraphicsDriverFile { cga, ega_vga, hercules, att, pc3270 };
enum class GraphicsFont { default_font = 0, triplex = 1, small = 2, sans_serif = 3, gothic = 4 };

// Error codes of graphresult.
namespace graph_error {
constexpr int ok = 0;
constexpr int no_init = -1;
constexpr int not_detected = -2;
constexpr int file_not_found = -3;
constexpr int invalid_driver = -4;
constexpr int no_load_mem = -5;
constexpr int font_not_found = -8;
constexpr int invalid_mode = -10;
constexpr int error = -11;
constexpr int invalid_font = -13;
}  // namespace graph_error

// A BGI-style graphics library: one indexed screen, a viewport that sets the origin and clips,
// and one drawing colour. Coordinates are relative to the viewport.
class Graphics {
  public:
    virtual ~Graphics() = default;

    // Registration returns a negative value on failure and sets graphresult.
    virtual int register_driver(GraphicsDriverFile driver) = 0;
    virtual int register_font(GraphicsFont font) = 0;
    // Driver 0 detects the adapter and picks its best mode; 1..10 use `mode` of that driver.
    virtual void initgraph(int driver, int mode) = 0;
    // The current error code, reset to 0 by reading it.
    virtual int graphresult() = 0;
    virtual std::string grapherrormsg(int code) const = 0;
    virtual void restorecrtmode() = 0;

    virtual int getmaxx() const = 0;
    virtual int getmaxy() const = 0;
    virtual int getmaxcolor() const = 0;

    virtual void setviewport(int x1, int y1, int x2, int y2, bool clip) = 0;
    virtual void cleardevice() = 0;
    virtual void setcolor(int color) = 0;
    // setfillstyle with the solid pattern.
    virtual void setfillstyle_solid(int color) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void bar(int x1, int y1, int x2, int y2) = 0;
    // Radius in pixels along x, corrected for the aspect of the mode.
    virtual void circle(int x, int y, int radius) = 0;
    virtual void putpixel(int x, int y, int color) = 0;
    virtual void settextstyle(GraphicsFont font, int character_size) = 0;
    virtual int textwidth(std::string_view text) const = 0;
    virtual void outtextxy(int x, int y, std::string_view text) = 0;

    // The caption of the window that shows the screen, where there is one.
    virtual void set_window_title(std::string_view /*title*/) {}

    // Keeps the screen and the drawing state, and puts them back (a picture of another moment).
    // A library without a screen of its own keeps nothing; a state of another mode's size is
    // not put back.
    virtual ScreenState save_screen() const { return {}; }
    virtual void restore_screen(const ScreenState& /*state*/) {}
};

}  // namespace vx
