// The web engine has no GIF library: --gif is refused before a run starts, and a GIF that is
// asked for anyway cannot be opened.
#include "image/gif_file.h"

namespace vx {

GifFile::GifFile(std::string path) : path_(std::move(path)), file_(path_) {}

GifFile::~GifFile() = default;

bool GifFile::open() {
    return fail("GIF pictures are not made by the web engine");
}

bool GifFile::add(const Framebuffer&, const Palette&, int, const TileSet*) {
    return false;
}

bool GifFile::commit() {
    return false;
}

bool GifFile::fail(const std::string& reason) {
    if (!failed_) error_ = reason;
    failed_ = true;
    return false;
}

}  // namespace vx
