#include "platform/line_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(LineFile, LinesReachTheFileWholeWhenFlushed) {
    fake::TempDir dir;
    for (const char* before : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        const std::string path = dir.path() + "/out.txt";
        std::remove(path.c_str());
        if (before != nullptr) dir.write("out.txt", before);
        LineFile file(path);
        ASSERT_TRUE(file.is_open());
        file.stream() << "first " << 1;
        file.stream().flush();
        EXPECT_EQ(read_file(path), "");  // half a line waits
        file.stream() << " done\n";
        file.stream().flush();
        EXPECT_EQ(read_file(path), "first 1 done\n");
    }
}

// An earlier file of the name stays whole until the new one is closed, complete, and replaces
// it; the new one is written beside it meanwhile.
TEST(LineFile, AnEarlierFileIsReplacedOnlyOnceTheNewOneIsClosed) {
    fake::TempDir dir;
    const std::string path = dir.write("out.txt", "old contents\n");
    const std::string link = dir.path() + "/link.txt";
    std::filesystem::create_symlink(path, link);
    LineFile file(link);
    ASSERT_TRUE(file.is_open());
    file.stream() << "first line\nsecond line\n";
    file.stream().flush();
    EXPECT_EQ(read_file(path), "old contents\n");
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(read_file(path), "first line\nsecond line\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link's target is replaced";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(LineFile, AFileThatCannotBeCreatedSaysWhy) {
    LineFile file("/nonexistent/out.txt");
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_FALSE(file.stream() << "x\n");
}

// A block of many lines handed over in one piece (as a batch's trace writes them) goes out
// up to its last complete line; the half line after it waits for its end. With a file-size limit
// inside the block, what the file keeps ends at a line's end.
TEST(LineFile, ALargeBlockGoesOutWholeLinesAndKeepsItsHalfLine) {
    fake::TempDir dir;
    const std::string path = dir.path() + "/out.txt";
    std::string block;
    for (int i = 0; block.size() < 200000; ++i)
        block += "line " + std::to_string(i) + " of the block\n";
    struct Case {
        rlim_t limit;
        std::size_t kept;  // bytes the file holds after the block
    };
    const std::size_t mid_line = block.find('\n', 150000) - 3;
    const std::size_t cut = block.rfind('\n', mid_line) + 1;
    for (const Case c : {Case{RLIM_INFINITY, block.size()}, Case{mid_line, cut}}) {
        std::remove(path.c_str());
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit limit = before;
        limit.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        std::string written;
        {
            LineFile file(path);
            const std::string piece = block + "half";
            file.stream().write(piece.data(), static_cast<std::streamsize>(piece.size()));
            written = read_file(path);  // no flush yet
            file.stream() << " a line\n";
        }
        setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_EQ(written.size(), c.kept) << c.limit;
        EXPECT_EQ(written, block.substr(0, c.kept));
        EXPECT_EQ(read_file(path),
                  c.kept == block.size() ? block + "half a line\n" : block.substr(0, c.kept));
    }
}

TEST(LineFile, TheFirstFailureIsKeptAndTheRestDropped) {
    LineFile file("/dev/full");
    ASSERT_TRUE(file.is_open());
    file.stream() << "a line\n";
    EXPECT_FALSE(file.stream().flush());
    EXPECT_EQ(file.error(), ENOSPC);
    file.stream() << "another\n";
    EXPECT_FALSE(file.stream().flush());
    EXPECT_EQ(file.error(), ENOSPC);
}

// The limit cuts the file inside a line; the cut line is taken back off, so the file ends at
// the end of the last line that fitted whole. (Each test runs in a process of its own.)
TEST(LineFile, ALineCutByTheFileSizeLimitIsTakenBack) {
    fake::TempDir dir;
    const std::string path = dir.path() + "/out.txt";
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limit = before;
    limit.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int error = 0;
    {
        LineFile file(path);
        const std::string line(29, 'x');  // 30 bytes with its line end
        for (int i = 0; i < 3; ++i) {
            file.stream() << line << '\n';
            EXPECT_TRUE(file.stream().flush()) << i;
        }
        file.stream() << "a line of many words\n" << line << '\n';
        EXPECT_FALSE(file.stream().flush());
        error = file.error();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(error, EFBIG);
    const std::string written = read_file(path);
    EXPECT_EQ(written.size(), 90u);
    EXPECT_TRUE(written.ends_with("x\n"));
}

}  // namespace
}  // namespace vx
