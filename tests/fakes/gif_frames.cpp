#include "fakes/gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace vx::fake {

namespace {

Rgb rgb(const GifColorType& c) {
    return {c.Red, c.Green, c.Blue};
}

bool has_loop_block(const SavedImage& image) {
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
            return true;
        }
    }
    return false;
}

// Draws image i over `picture`, mapping its colours onto the global table.
bool compose(GifFileType* gif, int i, GifFrames& frames, Framebuffer& picture) {
    const SavedImage& saved = gif->SavedImages[i];
    const GifImageDesc& d = saved.ImageDesc;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    const ColorMapObject* table = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    frames.images.push_back({d.Left, d.Top, d.Width, d.Height, control.DelayTime,
                             control.TransparentColor, d.ColorMap != nullptr});
    if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > frames.width ||
        d.Top + d.Height > frames.height || table == nullptr) {
        frames.error = "image " + std::to_string(i) + " outside the screen";
        return false;
    }
    for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
            const int index = saved.RasterBits[y * d.Width + x];
            if (index == control.TransparentColor) continue;
            if (index >= table->ColorCount) {
                frames.error = "colour outside the table";
                return false;
            }
            const auto found =
                std::find(frames.palette.begin(), frames.palette.end(), rgb(table->Colors[index]));
            if (found == frames.palette.end()) {
                frames.error = "colour outside the palette";
                return false;
            }
            picture.set(d.Left + x, d.Top + y,
                        static_cast<std::uint8_t>(found - frames.palette.begin()));
        }
    }
    return true;
}

}  // namespace

GifFrames read_gif(const std::string& path) {
    GifFrames frames;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        frames.error = "cannot open";
        return frames;
    }
    if (DGifSlurp(gif) == GIF_ERROR || gif->SColorMap == nullptr) {
        frames.error = "cannot read";
        DGifCloseFile(gif, &code);
        return frames;
    }
    frames.width = gif->SWidth;
    frames.height = gif->SHeight;
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i)
        frames.palette.push_back(rgb(gif->SColorMap->Colors[i]));
    Framebuffer picture;
    picture.reset(frames.width, frames.height);
    frames.ok = true;
    for (int i = 0; i < gif->ImageCount && frames.ok; ++i) {
        if (i == 0) frames.loops = has_loop_block(gif->SavedImages[i]);
        frames.ok = compose(gif, i, frames, picture);
        frames.pictures.push_back(picture);
    }
    DGifCloseFile(gif, &code);
    return frames;
}

}  // namespace vx::fake
