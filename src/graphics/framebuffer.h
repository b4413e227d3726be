#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The colours of a graphics mode, indexed by colour number.
using Palette = std::vector<Rgb>;

// The 16-colour palette for 16-colour modes, black, light green, light red and yellow for
// 4-colour modes, black and white for 2-colour modes.
Palette mode_palette(int colors);

// The tiles of 16 x 16 pixels of a screen that hold a change, so that a reader comparing
// screens (the GIF recorder) looks only there instead of at every pixel.
class TileSet {
  public:
    static constexpr int tile_size = 16;

    void resize(int width, int height) {
        width_ = width;
        height_ = height;
        columns_ = (width + tile_size - 1) / tile_size;
        marked_.assign(static_cast<std::size_t>(columns_) *
                           static_cast<std::size_t>((height + tile_size - 1) / tile_size),
                       0);
        any_ = false;
    }
    void mark(int x, int y) {
        marked_[tile(x, y)] = 1;
        any_ = true;
    }
    // Pixels left..right of row y.
    void mark_row(int left, int right, int y) {
        std::fill(marked_.begin() + static_cast<std::ptrdiff_t>(tile(left, y)),
                  marked_.begin() + static_cast<std::ptrdiff_t>(tile(right, y)) + 1,
                  std::uint8_t{1});
        any_ = true;
    }
    void mark_all() {
        std::fill(marked_.begin(), marked_.end(), std::uint8_t{1});
        any_ = !marked_.empty();
    }
    void add(const TileSet& other) {
        if (!other.any_) return;
        // Through plain pointers: a store through the vector's own would make the compiler
        // load its data pointers again for every tile.
        std::uint8_t* to = marked_.data();
        const std::uint8_t* from = other.marked_.data();
        const std::size_t count = std::min(marked_.size(), other.marked_.size());
        for (std::size_t i = 0; i < count; ++i)
            to[i] |= from[i];
        any_ = true;
    }
    void clear() {
        if (any_) std::fill(marked_.begin(), marked_.end(), std::uint8_t{0});
        any_ = false;
    }
    bool empty() const { return !any_; }
    // Calls f(left, top, right, bottom) for each marked tile, corners included and inside the
    // screen, row after row.
    template <typename F>
    void for_each_tile(F f) const {
        if (!any_) return;
        for (std::size_t i = 0; i < marked_.size(); ++i) {
            if (marked_[i] == 0) continue;
            const int left = static_cast<int>(i % static_cast<std::size_t>(columns_)) * tile_size;
            const int top = static_cast<int>(i / static_cast<std::size_t>(columns_)) * tile_size;
            f(left, top, std::min(left + tile_size, width_) - 1,
              std::min(top + tile_size, height_) - 1);
        }
    }

  private:
    std::size_t tile(int x, int y) const {
        return static_cast<std::size_t>(y / tile_size) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(x / tile_size);
    }

    int width_ = 0;
    int height_ = 0;
    int columns_ = 0;
    std::vector<std::uint8_t> marked_;
    bool any_ = false;
};

// One indexed pixel per byte, row after row. Every write goes through set(), fill_row(),
// clear() or replace(), which mark the tiles written since the last take_touched().
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    void reset(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        touched_.resize(w, h);
        touched_.mark_all();
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint8_t at(int x, int y) const { return pixels[index(x, y)]; }
    void set(int x, int y, std::uint8_t color) {
        pixels[index(x, y)] = color;
        touched_.mark(x, y);
    }
    // Pixels left..right of row y, all on the screen.
    void fill_row(int left, int right, int y, std::uint8_t color) {
        if (right < left) return;
        std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(index(left, y)),
                  pixels.begin() + static_cast<std::ptrdiff_t>(index(right, y)) + 1, color);
        touched_.mark_row(left, right, y);
    }
    void clear() {
        std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
        touched_.mark_all();
    }
    // Every pixel from `picture`, a screen of the same size.
    void replace(const std::vector<std::uint8_t>& picture) {
        pixels = picture;
        touched_.mark_all();
    }
    // Adds the tiles written since the last call to `into`. They are bookkeeping, not part of
    // the picture, so a reader of a screen it may not draw on can take them.
    void take_touched(TileSet& into) const {
        into.add(touched_);
        touched_.clear();
    }

  private:
    mutable TileSet touched_;

    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
};

}  // namespace vx
