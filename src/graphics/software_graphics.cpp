/*
 * Carries out the drawing calls on an indexed framebuffer in memory and tells a Display after each
 * change. A driver has to be registered before initgraph, which checks the request, sizes the
 * screen and opens the display. From then on lines, shapes, pixels and text go through a Canvas
 * made from the current viewport. Failures are kept as one code until graphresult reads it.
 * Without an open mode those drawing calls return at once.
 */
#include "graphics/software_graphics.h"

#include <algorithm>
#include <cmath>

#include "graphics/embedded_fonts.h"
#include "graphics/stroke_text.h"

namespace vx {

namespace {

constexpr int largest_character_size = 10;
// Character sizes 1..10 as multiples of a stroked font's own size; 4 is the font as drawn.
constexpr double stroke_scales[largest_character_size + 1] = {
    0, 1.0 / 3, 0.5, 0.75, 1.0, 4.0 / 3, 5.0 / 3, 2.0, 2.5, 3.0, 4.0};
// The default font's cell is this many pixels high per unit of character size.
constexpr int default_cell_pixels = 8;

std::size_t slot(GraphicsFont font) {
    return static_cast<std::size_t>(font);
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int rounded(double v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

// Relies on the GraphicsFont values running from 0 to 4 without a gap, since the loop index is
// cast to a font.
SoftwareGraphics::FontTexts SoftwareGraphics::embedded_fonts() {
    FontTexts texts;
    for (std::size_t i = 0; i < font_slots; ++i) {
        texts[i] = embedded_font_text(static_cast<GraphicsFont>(i));
    }
    return texts;
}

// The display is held by reference and the texts are views that register_font reads later, so both
// must outlive this object. When the default font cannot be parsed its slot stays empty, and
// current_font() then supplies a blank one.
SoftwareGraphics::SoftwareGraphics(Display& display, const FontTexts& texts)
    : display_(display), texts_(texts) {
    // The default font is built in: there is nothing to register.
    fonts_[slot(GraphicsFont::default_font)] = parse_jhf(texts_[slot(GraphicsFont::default_font)]);
}

int SoftwareGraphics::register_driver(GraphicsDriverFile driver) {
    const auto index = static_cast<std::size_t>(driver);
    if (index >= drivers_.size()) {
        fail(graph_error::invalid_driver);
        return graph_error::invalid_driver;
    }
    drivers_[index] = true;
    return static_cast<int>(index);
}

// Parsing happens here, so unreadable font data shows up at registration. The slot is then left
// empty, which makes settextstyle refuse the font later.
int SoftwareGraphics::register_font(GraphicsFont font) {
    const std::size_t index = slot(font);
    if (font == GraphicsFont::default_font || index >= font_slots) {
        fail(graph_error::invalid_font);
        return graph_error::invalid_font;
    }
    fonts_[index] = parse_jhf(texts_[index]);
    if (!fonts_[index]) {
        fail(graph_error::invalid_font);
        return graph_error::invalid_font;
    }
    return static_cast<int>(index);
}

// The number, registration and mode checks come before anything is changed, so a request that
// fails them leaves the running mode and its picture alone and only sets the result code.
void SoftwareGraphics::initgraph(int driver, int mode) {
    if (driver == graphics_driver::detect) {
        driver = detected_driver;
        mode = detected_mode;
    } else if (driver < 0 || driver > graphics_driver::highest) {
        return fail(graph_error::invalid_driver);
    }
    const std::optional<GraphicsDriverFile> file = serving_driver(driver);
    if (!file || !drivers_[static_cast<std::size_t>(*file)]) {
        return fail(graph_error::file_not_found);
    }
    const std::optional<GraphicsMode> chosen = driver_mode(driver, mode);
    if (!chosen) return fail(graph_error::invalid_mode);

    // The display was promised that screen and palette stay valid until close(), so it has to be
    // closed before either is rebuilt.
    if (active_) display_.close();
    active_ = false;
    mode_ = *chosen;
    screen_.reset(mode_.width, mode_.height);
    palette_ = mode_palette(mode_.colors);
    if (!display_.open(screen_, palette_)) {
        // The earlier mode is not brought back. With an empty mode and screen, getmaxx(),
        // getmaxy() and getmaxcolor() return -1.
        mode_ = {};
        screen_.reset(0, 0);
        return fail(graph_error::not_detected);
    }
    active_ = true;
    set_defaults();
    result_ = graph_error::ok;
}

// Reads the size and colour count of the mode, so mode_ and screen_ must be set first.
void SoftwareGraphics::set_defaults() {
    viewport_ = {{0, 0, getmaxx(), getmaxy()}, true};
    color_ = mode_color(getmaxcolor());
    fill_color_ = color_;
    font_ = GraphicsFont::default_font;
    character_size_ = 1;
}

ScreenState SoftwareGraphics::save_screen() const {
    const PixelBox& b = viewport_.box;
    return {
        screen_.pixels, {b.left, b.top, b.right, b.bottom}, viewport_.clip, color_, fill_color_};
}

void SoftwareGraphics::restore_screen(const ScreenState& state) {
    // A state with another pixel count is dropped whole, its viewport and colours included.
    if (state.pixels.size() != screen_.pixels.size()) return;
    screen_.replace(state.pixels);
    viewport_ = {{state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]},
                 state.clip};
    color_ = state.color;
    fill_color_ = state.fill_color;
    changed();
}

// Only the latest failure can be read: fail() overwrites a code nobody has fetched, and a
// successful initgraph sets it back to ok.
int SoftwareGraphics::graphresult() {
    const int result = result_;
    result_ = graph_error::ok;
    return result;
}

std::string SoftwareGraphics::grapherrormsg(int code) const {
    switch (code) {
        case graph_error::ok:
            return "No error";
        case graph_error::no_init:
            return "Graphics are not started";
        case graph_error::not_detected:
            return "No graphics display found";
        case graph_error::file_not_found:
            return "No driver for this graphics adapter";
        case graph_error::invalid_driver:
            return "Unknown graphics driver number";
        case graph_error::no_load_mem:
            return "Not enough memory for the graphics driver";
        case graph_error::font_not_found:
            return "Font not registered";
        case graph_error::invalid_mode:
            return "Graphics mode not offered by this driver";
        case graph_error::error:
            return "Graphics error";
        case graph_error::invalid_font:
            return "Font data cannot be read";
        default:
            return "Unknown graphics error";
    }
}

// Screen, mode and palette are kept, so the last picture can still be read after the display is
// closed.
void SoftwareGraphics::restorecrtmode() {
    if (active_) display_.close();
    active_ = false;
}

// Refused corners leave the old viewport in force. Before the first mode getmaxx() is -1, so every
// viewport is refused.
void SoftwareGraphics::setviewport(int x1, int y1, int x2, int y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 > getmaxx() || y2 > getmaxy() || x1 > x2 || y1 > y2) {
        return fail(graph_error::error);
    }
    viewport_ = {{x1, y1, x2, y2}, clip};
}

// With 4 colours the mask is 3: colour 14 (binary 1110) is stored as 2, and -1 as 3. The result is
// thus always a valid palette index.
std::uint8_t SoftwareGraphics::mode_color(int color) const {
    // Colour counts are powers of two; a mode without colours keeps 0.
    const int mask = mode_.colors > 0 ? mode_.colors - 1 : 0;
    return static_cast<std::uint8_t>(color & mask);
}

// With clipping off the viewport's corner is still the origin; only the limit widens to the whole
// screen. A new Canvas for each call lets a changed viewport take effect at once.
Canvas SoftwareGraphics::canvas() {
    const PixelBox& box = viewport_.box;
    const PixelBox clip = viewport_.clip ? box : PixelBox{0, 0, getmaxx(), getmaxy()};
    return Canvas(screen_, box.left, box.top, clip);
}

void SoftwareGraphics::cleardevice() {
    if (!active_) return;
    screen_.clear();
    changed();
}

void SoftwareGraphics::line(int x1, int y1, int x2, int y2) {
    if (!active_) return;
    canvas().line(x1, y1, x2, y2, color_);
    changed();
}

// The four sides share one Canvas, and the display is told once, after the last of them.
void SoftwareGraphics::rectangle(int x1, int y1, int x2, int y2) {
    if (!active_) return;
    Canvas c = canvas();
    c.line(x1, y1, x2, y1, color_);
    c.line(x2, y1, x2, y2, color_);
    c.line(x2, y2, x1, y2, color_);
    c.line(x1, y2, x1, y1, color_);
    changed();
}

void SoftwareGraphics::bar(int x1, int y1, int x2, int y2) {
    if (!active_) return;
    canvas().fill(x1, y1, x2, y2, fill_color_);
    changed();
}

// In a 640 x 200 mode the aspect is about 0.417, so radius 100 gives a vertical half-axis of 42.
void SoftwareGraphics::circle(int x, int y, int radius) {
    if (!active_) return;
    const int vertical = rounded(radius * pixel_aspect(mode_));
    canvas().ellipse(x, y, radius, vertical, color_);
    changed();
}

void SoftwareGraphics::putpixel(int x, int y, int color) {
    if (!active_) return;
    canvas().plot(x, y, mode_color(color));
    changed();
}

// A missing font sets the error but still selects the default font at the requested size. The
// clamp to 1..10 also keeps character_size_ a valid index into stroke_scales.
void SoftwareGraphics::settextstyle(GraphicsFont font, int character_size) {
    const std::size_t index = slot(font);
    if (index >= font_slots || !fonts_[index]) {
        fail(graph_error::font_not_found);
        font = GraphicsFont::default_font;
    }
    font_ = font;
    character_size_ = std::clamp(character_size, 1, largest_character_size);
}

// The blank font is static because a reference to it is returned.
const StrokeFont& SoftwareGraphics::current_font() const {
    static const StrokeFont blank{};
    const auto& font = fonts_[slot(font_)];
    return font ? *font : blank;
}

// The default font is fitted to its cell: at size 2 a font 32 units high gets 16 / 32 = 0.5. A
// height of 0 gives scale 0 instead of a division by zero.
double SoftwareGraphics::text_scale() const {
    if (font_ != GraphicsFont::default_font) return stroke_scales[character_size_];
    const int height = current_font().height();
    return height > 0 ? static_cast<double>(default_cell_pixels) * character_size_ / height : 0.0;
}

// Needs no open mode, as the horizontal scale depends only on font and size.
int SoftwareGraphics::textwidth(std::string_view text) const {
    return stroke_text_width(current_font(), text_scale(), text);
}

double SoftwareGraphics::vertical_text_scale() const {
    // Stroked letters keep their shape on a 4:3 screen, as circles do; the default font's cell
    // is whole pixels.
    if (font_ == GraphicsFont::default_font) return text_scale();
    return text_scale() * pixel_aspect(mode_);
}

void SoftwareGraphics::outtextxy(int x, int y, std::string_view text) {
    if (!active_) return;
    Canvas c = canvas();
    draw_stroke_text(c, current_font(), {text_scale(), vertical_text_scale()}, x, y, text, color_);
    changed();
}

}  // namespace vx
