/*
 * Writes the screen through libpng's simplified interface: the palette is flattened to three bytes
 * a colour, a png_image describes the picture, and one call writes the file, any failure coming
 * back as text.
 */
#include "image/png_file.h"

#include <png.h>

#include <string>

namespace vx {

std::string save_png(const Framebuffer& screen, const Palette& palette, const std::string& path) {
    if (screen.width <= 0 || screen.height <= 0 || palette.empty()) return "no picture to write";
    std::vector<png_byte> colormap;
    for (const Rgb& c : palette)
        colormap.insert(colormap.end(), {c.red, c.green, c.blue});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(screen.width);
    image.height = static_cast<png_uint_32>(screen.height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(palette.size());
    // The pixels are indices into the colour map, one byte each, so the row stride equals the
    // width; the 0 asks for no conversion to 8 bits.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, screen.pixels.data(),
                                           screen.width, colormap.data());
    // The library says why in its own words, the system's error text for a failed write.
    const std::string reason = ok != 0                    ? ""
                               : image.message[0] != '\0' ? image.message
                                                          : "cannot write";
    png_image_free(&image);
    return reason;
}

}  // namespace vx
