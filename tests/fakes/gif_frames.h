#pragma once

#include <string>
#include <vector>

#include "graphics/framebuffer.h"

namespace vx::fake {

// One stored image of a GIF: its rectangle, delay and transparent colour (-1 for none).
struct GifImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int delay = 0;
    int transparent = -1;
    bool local_table = false;
};

// A GIF read back with giflib: the screen size, the global colour table and, for each image,
// the whole picture a viewer shows after drawing it, in colour numbers of the global table.
struct GifFrames {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    Palette palette;
    bool loops = false;  // carries the application block that repeats it for ever
    std::vector<GifImage> images;
    std::vector<Framebuffer> pictures;
};

GifFrames read_gif(const std::string& path);

}  // namespace vx::fake
