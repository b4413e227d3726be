#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

std::vector<std::string> lines_of(const std::string& path) {
    TextFile file(path);
    std::vector<std::string> lines;
    while (!file.at_end())
        lines.push_back(file.read_line());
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
        {"a\r\nb\x1a"
         "c\r\n",
         {"a", "b"}},
        {"\x1a"
         "after",
         {}},
        {std::string(300, 'x') + "\ny", {std::string(255, 'x'), "y"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        // A byte-order mark is skipped at the start of the file only, and only whole.
        {"\xEF\xBB\xBF"
         ":1\r\n",
         {":1"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         {"\xEF\xBB\xBF"
          "a"}},
        {"a\n\xEF\xBB\xBF"
         "b",
         {"a",
          "\xEF\xBB\xBF"
          "b"}},
        {"\xEF\xBB"
         "a",
         {"\xEF\xBB"
          "a"}},
        {"\xEF", {"\xEF"}},
        {"\xEF\xBB\xBF" + std::string(300, 'x'), {std::string(255, 'x')}},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(lines_of(dir.write("f.txt", bytes)), expected) << testing::PrintToString(bytes);
        // An editor's text in memory is split as the file would be read.
        EXPECT_EQ(split_text_lines(bytes), expected) << testing::PrintToString(bytes);
    }
}

// Only a regular file is read: a FIFO with no writer must not hold the run, and a device has no
// end.
TEST(TextFile, MissingAndNonRegularFilesAreErrors) {
    fake::TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::pair<std::string, int>> cases = {
        {dir.path() + "/nope", ENOENT},
        {dir.path(), EISDIR},
        {fifo, EINVAL},
        {"/dev/zero", EINVAL},
        {"/dev////////////zero", EINVAL},
        {"/dev/null", EINVAL},
    };
    for (const auto& [path, error] : cases) {
        try {
            TextFile file(path);
            ADD_FAILURE() << path << " was opened";
        } catch (const FileError& e) {
            EXPECT_EQ(e.error(), error) << path;
            EXPECT_EQ(e.path(), path);
        }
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
