// Whole runs of build/varkonix that record their first match as a GIF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes/gif_frames.h"
#include "fakes/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Three robots of tests/fixtures/seeded for one match, with the seed fixed.
const std::string battle = "-TN\n-Q\nGunner\nWanderer\nGunner\n";

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the battle with `options` and `arguments` under `environment` (a prefix for env(1));
// standard error is kept apart from standard output.
struct Played {
    int status = -1;
    std::string out;
    std::string errors;
};
Played play(const fake::TempDir& dir, const std::string& options, const std::string& arguments,
            const std::string& environment = "SDL_VIDEODRIVER=offscreen",
            const std::string& limits = "") {
    const std::string cfg = dir.write("battle.cfg", options + battle);
    const std::string errors = dir.path() + "/errors.txt";
    const fake::CommandResult r = fake::run_command(
        "cd " VARKONIX_FIXTURES "/seeded && " + limits + " env -u DISPLAY -u WAYLAND_DISPLAY " +
        environment + " timeout 120 " VARKONIX_BINARY " --seed 5 " + arguments + " " + cfg +
        " </dev/null 2>" + errors);
    const std::string text = read_file(errors);
    fs::remove(errors);
    return {r.status, r.output, text};
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GifProgram, RecordsTheFirstMatchInEveryDisplayAndPlaysItAsWithoutTheOption) {
    struct Case {
        const char* what;
        const char* options;
        const char* environment;
        int width;
        int height;
        std::size_t colors;
    };
    const Case cases[] = {
        {"text rows", "-GN\n", "SDL_VIDEODRIVER=offscreen", 640, 480, 16},
        {"graphics window", "-M1\n-A\n", "SDL_VIDEODRIVER=offscreen", 320, 200, 4},
        {"no display at all", "-M5\n", "-u SDL_VIDEODRIVER", 640, 350, 2},
    };
    for (const Case& c : cases) {
        fake::TempDir dir;
        const Played plain = play(dir, c.options, "", "SDL_VIDEODRIVER=offscreen");
        const std::string gif = dir.path() + "/battle.gif";
        const Played recorded = play(dir, c.options, "--gif-every 3 --gif " + gif, c.environment);
        ASSERT_EQ(recorded.status, 0) << c.what << "\n" << recorded.out << recorded.errors;
        EXPECT_EQ(recorded.out, plain.out) << c.what;
        // (SDL may complain first that it finds no display.)
        EXPECT_TRUE(recorded.errors.ends_with(plain.errors)) << c.what << "\n" << recorded.errors;

        const fake::GifFrames read = fake::read_gif(gif);
        ASSERT_TRUE(read.ok) << c.what << ": " << read.error;
        EXPECT_EQ(read.width, c.width) << c.what;
        EXPECT_EQ(read.height, c.height) << c.what;
        EXPECT_EQ(read.palette.size(), c.colors) << c.what;
        ASSERT_GT(read.images.size(), 1u) << c.what;
        EXPECT_EQ(read.images.front().delay, 6) << c.what;
        EXPECT_EQ(read.images.back().delay, 200) << c.what;
    }
}

// FNV-1a over the file's bytes.
std::uint64_t file_hash(const std::string& path) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const char c : read_file(path)) {
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return h;
}

// The recorder compares only what drawing touched; the files must stay those of comparing
// whole screens, byte for byte (the hashes were taken from the program that did).
TEST(GifProgram, RecordingsStayByteForByteThoseOfWholeScreenComparison) {
    struct Case {
        const char* what;
        const char* options;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"VGA with bars", "-A\n-GN\n", 0xf7a235231807090eu},
        {"CGA", "-M1\n-GN\n", 0x3b39875cd34c4b2eu},
    };
    for (const Case& c : cases) {
        fake::TempDir dir;
        const std::string gif = dir.path() + "/battle.gif";
        const Played r = play(dir, c.options, "--max-ticks 800 --gif-every 1 --gif " + gif);
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.errors;
        EXPECT_EQ(file_hash(gif), c.hash) << c.what;
    }
}

TEST(GifProgram, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothingUnderItsName) {
    struct Case {
        const char* what;
        const char* name;
        const char* limits;
        const char* reason;
    };
    const Case cases[] = {
        {"a directory in the way", "taken", "", "Is a directory"},
        {"no such directory", "missing/battle.gif", "", "No such file or directory"},
        // A full disk, imitated by a limit on file sizes; the write then fails instead of
        // ending the program.
        {"no space", "battle.gif", "trap '' XFSZ; ulimit -f 1;", "File too large"},
    };
    for (const Case& c : cases) {
        fake::TempDir dir;
        fs::create_directory(dir.path() + "/taken");
        const std::string path = dir.path() + "/" + c.name;
        const Played r = play(dir, "-GN\n", "--gif " + path, "", c.limits);
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
        EXPECT_EQ(r.errors.substr(r.errors.find("varkonix: cannot write")),
                  "varkonix: cannot write " + path + ": " + c.reason + "\n")
            << c.what << "\n"
            << r.errors;
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"battle.cfg", "taken"}))
            << c.what;
        EXPECT_TRUE(fs::is_empty(dir.path() + "/taken")) << c.what;
    }
}

TEST(GifProgram, UsageErrors) {
    for (const char* arguments : {"--gif-every 3", "--gif ''", "--gif x.gif --gif-every 0",
                                  "--gif x.gif --gif-every 1001", "--gif x.gif --gif-every 2x"}) {
        fake::TempDir dir;
        const Played r = play(dir, "-GN\n", arguments);
        EXPECT_EQ(r.status, 64) << arguments;
        EXPECT_TRUE(r.out.empty()) << arguments;
        EXPECT_TRUE(r.errors.ends_with("; try varkonix --help\n")) << r.errors;
    }
}

}  // namespace
}  // namespace vx
