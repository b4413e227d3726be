// The coder against giflib itself: the same images written through EGifPutLine and through
// EGifPutCode with the coder's blocks must give the same file.
#include "image/lzw_encoder.h"

#include <gif_lib.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vx {
namespace {

struct Image {
    int bits = 4;  // of its own colour table
    int width = 1;
    int height = 1;
    std::vector<std::uint8_t> pixels;
};

// Pixel i of an image of 2^bits colours, from a small generator seeded with `seed`.
using Pattern = std::function<std::uint8_t(std::size_t i, unsigned colors, std::uint32_t& seed)>;

std::uint32_t next(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

Image make(int bits, int width, int height, const Pattern& pattern) {
    Image image{bits, width, height, {}};
    std::uint32_t seed = 12345;
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < size; ++i)
        image.pixels.push_back(pattern(i, 1u << bits, seed));
    return image;
}

int append(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return count;
}

// The images one after the other in one file, each with a colour table of its own.
std::string write(const std::vector<Image>& images, bool with_coder) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, append, &error);
    EXPECT_NE(gif, nullptr);
    int width = 1;
    int height = 1;
    for (const Image& image : images) {
        width = std::max(width, image.width);
        height = std::max(height, image.height);
    }
    std::vector<GifColorType> colors(256, GifColorType{1, 2, 3});
    ColorMapObject* global = GifMakeMapObject(2, colors.data());
    EXPECT_NE(EGifPutScreenDesc(gif, width, height, 1, 0, global), GIF_ERROR);
    GifFreeMapObject(global);
    LzwEncoder coder;
    for (const Image& image : images) {
        ColorMapObject* table = GifMakeMapObject(1 << image.bits, colors.data());
        EXPECT_NE(EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, table), GIF_ERROR);
        GifFreeMapObject(table);
        std::vector<GifPixelType> row(static_cast<std::size_t>(image.width));
        if (with_coder) coder.start(image.bits);
        for (int y = 0; y < image.height; ++y) {
            const auto start = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
            std::copy_n(start, image.width, row.begin());
            if (with_coder) {
                coder.put(row.data(), row.size());
            } else {
                EXPECT_NE(EGifPutLine(gif, row.data(), image.width), GIF_ERROR);
            }
        }
        if (with_coder) {
            coder.finish();
            const std::vector<std::uint8_t>& blocks = coder.blocks();
            const int code_size = std::max(2, image.bits);
            for (std::size_t at = 0; at < blocks.size(); at += blocks[at] + 1u) {
                EXPECT_NE(at == 0 ? EGifPutCode(gif, code_size, &blocks[at])
                                  : EGifPutCodeNext(gif, &blocks[at]),
                          GIF_ERROR);
            }
            EXPECT_NE(EGifPutCodeNext(gif, nullptr), GIF_ERROR);
        }
        if (gif->Image.ColorMap != nullptr) GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
    EXPECT_NE(EGifCloseFile(gif, &error), GIF_ERROR);
    return out;
}

const Pattern noise = [](std::size_t, unsigned colors, std::uint32_t& seed) {
    return static_cast<std::uint8_t>(next(seed) % colors);
};
const Pattern one_colour = [](std::size_t, unsigned colors, std::uint32_t&) {
    return static_cast<std::uint8_t>(colors - 1);
};
// Runs of one colour, 1 to 300 pixels long by stretches of the image.
const Pattern runs = [](std::size_t i, unsigned colors, std::uint32_t&) {
    const std::size_t run = i / (1 + i / 7919 % 300);
    return static_cast<std::uint8_t>((run * 2654435761u >> 13) % colors);
};
// What a recorded picture is: "unchanged" everywhere but for a few scattered pixels and lines.
const Pattern sparse = [](std::size_t i, unsigned colors, std::uint32_t& seed) {
    const std::uint32_t r = next(seed);
    if (i % 640 < 40 && i / 640 % 50 < 3) return static_cast<std::uint8_t>(r % colors);
    return static_cast<std::uint8_t>(r % 97 == 0 ? r % colors : 0);
};
// Colours beyond a table of 2^bits: the library keeps only the low bits.
const Pattern too_bright = [](std::size_t, unsigned, std::uint32_t& seed) {
    return static_cast<std::uint8_t>(next(seed));
};

TEST(LzwEncoder, WritesWhatGiflibWritesForTheSameImages) {
    struct Case {
        const char* what;
        std::vector<Image> images;
    };
    const Case cases[] = {
        {"one pixel in every table size",
         {make(1, 1, 1, noise), make(2, 1, 1, noise), make(4, 1, 1, noise),
          make(8, 1, 1, one_colour)}},
        // Noise fills the 4,096 codes again and again: the table starts over each time.
        {"noise, the table full many times",
         {make(8, 300, 200, noise), make(4, 320, 200, noise), make(1, 640, 100, noise),
          make(2, 97, 61, noise)}},
        {"one colour: strings ever longer", {make(4, 640, 480, one_colour)}},
        {"runs, the table full within them",
         {make(4, 640, 100, runs), make(2, 400, 30, runs), make(8, 100, 100, runs),
          make(8, 640, 480, runs)}},
        {"sparse changes in a recording", {make(5, 640, 480, sparse), make(4, 640, 480, sparse)}},
        {"a smaller image after a bigger one in the same table size",
         {make(4, 320, 200, noise), make(4, 3, 2, runs), make(4, 640, 20, sparse)}},
        {"pixels beyond the table", {make(2, 200, 50, too_bright), make(4, 50, 50, too_bright)}},
    };
    for (const Case& c : cases) {
        const std::string library = write(c.images, false);
        const std::string coder = write(c.images, true);
        EXPECT_GT(library.size(), 20u) << c.what;
        EXPECT_TRUE(coder == library)
            << c.what << ": " << coder.size() << " bytes against " << library.size();
    }
}

}  // namespace
}  // namespace vx
