#include "image/gif_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "fakes/gif_frames.h"
#include "fakes/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// A picture in which every colour of the palette appears, in a pattern that `shift` moves.
Framebuffer pattern(int width, int height, int colors, int shift) {
    Framebuffer picture;
    picture.reset(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, static_cast<std::uint8_t>((x / 3 + y + shift) % colors));
        }
    }
    return picture;
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(GifFile, PicturesReadBackAsTheyWereGivenInEveryModePalette) {
    for (int colors : {2, 4, 16}) {
        const Palette palette = mode_palette(colors);
        Framebuffer first = pattern(40, 30, colors, 0);
        Framebuffer same = first;
        Framebuffer small_change = first;
        // Two pixels of one colour take the next colour: the others are free for "unchanged".
        const auto next = static_cast<std::uint8_t>((first.at(5, 7) + 1) % colors);
        ASSERT_EQ(first.at(5, 7), first.at(9, 5));
        small_change.set(5, 7, next);
        small_change.set(9, 5, next);
        // Every colour among the changed pixels: no colour is free to mean "unchanged".
        Framebuffer all_new = pattern(40, 30, colors, 1);
        const std::vector<Framebuffer> pictures = {first, same, small_change, all_new};

        fake::TempDir dir;
        const std::string path = dir.path() + "/battle.gif";
        GifFile gif(path);
        ASSERT_TRUE(gif.open()) << gif.error();
        for (std::size_t i = 0; i < pictures.size(); ++i)
            ASSERT_TRUE(gif.add(pictures[i], palette, 4 + static_cast<int>(i))) << gif.error();
        ASSERT_TRUE(gif.commit()) << gif.error();

        const fake::GifFrames read = fake::read_gif(path);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.width, 40);
        EXPECT_EQ(read.height, 30);
        EXPECT_EQ(read.palette, palette) << colors;
        EXPECT_TRUE(read.loops);
        ASSERT_EQ(read.pictures.size(), pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(read.pictures[i].pixels, pictures[i].pixels) << colors << " colours, " << i;
            EXPECT_EQ(read.images[i].delay, 4 + static_cast<int>(i));
        }
        // Only what changed is stored: one pixel for no change, the box around a change.
        EXPECT_EQ(read.images[1].width * read.images[1].height, 1);
        const fake::GifImage& box = read.images[2];
        EXPECT_EQ((std::vector<int>{box.left, box.top, box.width, box.height}),
                  (std::vector<int>{5, 5, 5, 3}));
        EXPECT_TRUE(read.images[3].local_table) << colors;
        EXPECT_FALSE(read.images[2].local_table) << colors;
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"battle.gif"});
    }
}

TEST(GifFile, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    fake::TempDir dir;
    const Framebuffer picture = pattern(8, 8, 16, 0);
    const Palette palette = mode_palette(16);
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    fs::create_directory(dir.path() + "/taken.gif");
    const Case cases[] = {
        {"a directory in the way", dir.path() + "/taken.gif", "Is a directory"},
        {"no such directory", dir.path() + "/missing/battle.gif", "No such file or directory"},
        {"a file where a directory should be", dir.path() + "/taken.gif/../x/y.gif",
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        GifFile gif(c.path);
        EXPECT_FALSE(gif.open()) << c.name;
        EXPECT_EQ(gif.error(), c.reason) << c.name;
        EXPECT_FALSE(gif.add(picture, palette, 2)) << c.name;
        EXPECT_FALSE(gif.commit()) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(dir.path() + "/taken.gif"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"taken.gif"});
}

TEST(GifFile, ADirectoryMadeInTheWayWhileWritingFailsTheRename) {
    fake::TempDir dir;
    const std::string path = dir.path() + "/battle.gif";
    GifFile gif(path);
    ASSERT_TRUE(gif.open());
    ASSERT_TRUE(gif.add(pattern(8, 8, 16, 0), mode_palette(16), 2));
    fs::create_directory(path);
    EXPECT_FALSE(gif.commit());
    EXPECT_EQ(gif.error(), "Is a directory");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"battle.gif"});
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(GifFile, AnUnfinishedFileIsRemoved) {
    fake::TempDir dir;
    {
        GifFile gif(dir.path() + "/battle.gif");
        ASSERT_TRUE(gif.open());
        ASSERT_TRUE(gif.add(pattern(8, 8, 16, 0), mode_palette(16), 2));
    }
    EXPECT_TRUE(names_in(dir.path()).empty());
}

// A full disk, imitated by a limit on the size of files in a child process.
TEST(GifFile, RunningOutOfSpaceIsAnErrorAndLeavesNothing) {
    fake::TempDir dir;
    const std::string path = dir.path() + "/battle.gif";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
        const rlimit limit{2000, 2000};
        setrlimit(RLIMIT_FSIZE, &limit);
        GifFile gif(path);
        bool ok = gif.open();
        for (int i = 0; ok && i < 20; ++i)
            ok = gif.add(pattern(100, 100, 16, i), mode_palette(16), 2);
        ok = ok && gif.commit();
        _exit(!ok && gif.error() == std::strerror(EFBIG) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with 'File too large'";
    EXPECT_TRUE(names_in(dir.path()).empty());
}

}  // namespace
}  // namespace vx
