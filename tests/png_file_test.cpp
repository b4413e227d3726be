/*
 * Saves small framebuffers with save_png and checks the file or the reason returned. The good
 * picture is read back with libpng itself, so the pixels are compared independently of the writing
 * code. The failures cover a path that cannot be opened, an empty picture and a write cut off
 * midway.
 */
#include "image/png_file.h"

#include <png.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

TEST(PngFile, SavesTheScreenInItsPalette) {
    Framebuffer screen;
    // Width and height differ, and opposite corners are marked, so swapped axes or a flipped
    // picture would show.
    screen.reset(5, 3);
    screen.set(0, 0, 1);
    screen.set(4, 2, 3);
    const Palette palette = mode_palette(4);
    fake::TempDir dir;
    const std::string path = dir.path() + "/screen.png";
    ASSERT_EQ(save_png(screen, palette, path), "");

    png_image image{};
    // libpng's simplified interface requires a zeroed structure with the version set before
    // reading begins.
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
            // Three bytes a pixel, rows packed without padding: pixel (4, 2) starts at 3 * (2 * 5
            // + 4) = 42.
            const std::size_t i = 3 * static_cast<std::size_t>(y * 5 + x);
            EXPECT_EQ((Rgb{rgb[i], rgb[i + 1], rgb[i + 2]}), want) << x << "," << y;
        }
    }
}

TEST(PngFile, ReportsAFileItCannotWrite) {
    Framebuffer screen;
    screen.reset(2, 2);
    EXPECT_EQ(save_png(screen, mode_palette(2), "/nonexistent/dir/screen.png"),
              "No such file or directory");
    EXPECT_EQ(save_png(Framebuffer{}, mode_palette(2), "/tmp/never.png"), "no picture to write");
}

// A file cut by the file-size limit is said to be too large and removed. (Each test runs in a
// process of its own, so the limit holds for this one alone.)
TEST(PngFile, AFileCutByTheSizeLimitIsReportedAndRemoved) {
    Framebuffer screen;
    screen.reset(64, 64);
    std::uint32_t bits = 12345;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            bits = bits * 1103515245u + 12345u;  // noise that does not compress
            // Takes higher bits because the lowest ones of such a generator repeat after a few
            // steps. At 4 bits a pixel the noise holds about 2048 bytes, well over the limit of
            // 500.
            screen.set(x, y, static_cast<std::uint8_t>((bits >> 16) & 15));
        }
    }
    fake::TempDir dir;
    const std::string path = dir.path() + "/screen.png";
    // By default this signal ends the process; ignored, it lets the write fail with an error that
    // save_png can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limit = before;
    // Only the soft limit is lowered. The hard one stays, which is what allows the old value to be
    // restored afterwards.
    limit.rlim_cur = 500;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string reason = save_png(screen, mode_palette(16), path);
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(reason, "File too large");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vx
