#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

std::vector<std::string> lines_of(const std::string& path) {
    TextFile file(path);
    std::vector<std::string> lines;
    while (!file.at_end()) lines.push_back(file.read_line());
    return lines;
}

TEST(TextFile, LineEnds) {
    fake::TempDir dir;
    using Lines = std::vector<std::string>;
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r\nb\x1a" "c\r\n", {"a", "b"}},
        {"\x1a" "after", {}},
        {std::string(300, 'x') + "\ny", {std::string(255, 'x'), "y"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(lines_of(dir.write("f.txt", bytes)), expected) << testing::PrintToString(bytes);
    }
}

TEST(TextFile, MissingFileAndDirectoryAreErrors) {
    fake::TempDir dir;
    try {
        TextFile file(dir.path() + "/nope");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.error(), ENOENT);
    }
    try {
        TextFile file(dir.path());
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.error(), EISDIR);
    }
}

TEST(TextFile, FindIgnoringCase) {
    fake::TempDir dir;
    std::string exact = dir.write("Sniper.vx", "x");
    EXPECT_EQ(find_ignoring_case(exact), exact);
    EXPECT_EQ(find_ignoring_case(dir.path() + "/SNIPER.VX"), exact);
    EXPECT_EQ(find_ignoring_case(dir.path() + "/OTHER.VX"), dir.path() + "/OTHER.VX");
}

}  // namespace
}  // namespace vx
