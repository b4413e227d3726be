#include "image/png_file.h"

#include <png.h>

#include <gtest/gtest.h>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

TEST(PngFile, SavesTheScreenInItsPalette) {
    Framebuffer screen;
    screen.reset(5, 3);
    screen.set(0, 0, 1);
    screen.set(4, 2, 3);
    const Palette palette = mode_palette(4);
    fake::TempDir dir;
    const std::string path = dir.path() + "/screen.png";
    ASSERT_TRUE(save_png(screen, palette, path));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    ASSERT_EQ(image.width, 5u);
    ASSERT_EQ(image.height, 3u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Rgb want = palette[screen.at(x, y)];
            const std::size_t i = 3 * static_cast<std::size_t>(y * 5 + x);
            EXPECT_EQ((Rgb{rgb[i], rgb[i + 1], rgb[i + 2]}), want) << x << "," << y;
        }
    }
}

TEST(PngFile, ReportsAFileItCannotWrite) {
    Framebuffer screen;
    screen.reset(2, 2);
    EXPECT_FALSE(save_png(screen, mode_palette(2), "/nonexistent/dir/screen.png"));
    EXPECT_FALSE(save_png(Framebuffer{}, mode_palette(2), "/tmp/never.png"));
}

}  // namespace
}  // namespace vx
