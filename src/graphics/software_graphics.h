#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/canvas.h"
#include "graphics/display.h"
#include "graphics/framebuffer.h"
#include "graphics/graphics.h"
#include "graphics/graphics_modes.h"
#include "graphics/stroke_font.h"

namespace vx {

// Our BGI-style library: an indexed framebuffer per mode drawn in software, shown by a Display.
class SoftwareGraphics : public Graphics {
  public:
    static constexpr std::size_t font_slots = 5;
    // The .jhf text of each font, indexed by GraphicsFont.
    using FontTexts = std::array<std::string_view, font_slots>;
    static FontTexts embedded_fonts();

    explicit SoftwareGraphics(Display& display, const FontTexts& texts = embedded_fonts());

    int register_driver(GraphicsDriverFile driver) override;
    int register_font(GraphicsFont font) override;
    void initgraph(int driver, int mode) override;
    int graphresult() override;
    std::string grapherrormsg(int code) const override;
    void restorecrtmode() override;

    int getmaxx() const override { return screen_.width - 1; }
    int getmaxy() const override { return screen_.height - 1; }
    int getmaxcolor() const override { return mode_.colors - 1; }

    void setviewport(int x1, int y1, int x2, int y2, bool clip) override;
    void cleardevice() override;
    void setcolor(int color) override { color_ = mode_color(color); }
    void setfillstyle_solid(int color) override { fill_color_ = mode_color(color); }
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void bar(int x1, int y1, int x2, int y2) override;
    void circle(int x, int y, int radius) override;
    void putpixel(int x, int y, int color) override;
    void settextstyle(GraphicsFont font, int character_size) override;
    int textwidth(std::string_view text) const override;
    void outtextxy(int x, int y, std::string_view text) override;
    void set_window_title(std::string_view title) override { display_.set_title(title); }
    ScreenState save_screen() const override;
    void restore_screen(const ScreenState& state) override;

    // What is on the screen: for the display, pictures and tests.
    const Framebuffer& screen() const { return screen_; }
    const Palette& palette() const { return palette_; }
    bool in_graphics_mode() const { return active_; }

  private:
    struct Viewport {
        PixelBox box;
        bool clip = true;
    };

    void fail(int code) { result_ = code; }
    void set_defaults();
    // A colour number as the mode stores it: only as many low bits as the mode has planes.
    std::uint8_t mode_color(int color) const;
    Canvas canvas();
    void changed() { display_.drawn(); }
    const StrokeFont& current_font() const;
    // Font units to pixels: along x, and along y corrected for the pixel aspect.
    double text_scale() const;
    double vertical_text_scale() const;

    Display& display_;
    FontTexts texts_;
    int result_ = graph_error::ok;
    std::array<bool, 5> drivers_{};
    std::array<std::optional<StrokeFont>, font_slots> fonts_;

    bool active_ = false;
    GraphicsMode mode_{};
    Framebuffer screen_;
    Palette palette_;
    Viewport viewport_;
    std::uint8_t color_ = 0;
    std::uint8_t fill_color_ = 0;
    GraphicsFont font_ = GraphicsFont::default_font;
    int character_size_ = 1;
};

}  // namespace vx
