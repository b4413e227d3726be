#include "platform/gzip_stream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Some lines like a results file's, repetitive enough to compress well.
std::string sample_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += R"({"match":)" + std::to_string(i) + R"(,"ticks":1500,"type":"match"})" + "\n";
    return text;
}

struct Read {
    std::string text;
    std::string error;
    bool compressed;
};

Read read_all(const std::string& bytes) {
    std::istringstream source(bytes);
    MaybeGzipReader reader(source);
    std::string text(std::istreambuf_iterator<char>(reader.stream()), {});
    return {text, reader.error(), reader.compressed()};
}

// The bytes of `text` written to a gzip file; unfinished: as a writer killed after its last
// flush leaves them.
std::string gzip_of(const std::string& text, const fake::TempDir& dir, bool finish = true) {
    const std::string path = dir.path() + "/f.gz";
    GzipFile file(path);
    EXPECT_TRUE(file.is_open());
    file.stream() << text;
    file.stream().flush();
    if (finish) {
        EXPECT_TRUE(file.finish());
    }
    return file_bytes(path);
}

TEST(GzipStream, WhatIsWrittenCompressedReadsBackAsWrittenAndPlainTextAsItIs) {
    fake::TempDir dir;
    const std::string text = sample_lines(2000);
    const std::string packed = gzip_of(text, dir);
    EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b");
    EXPECT_LT(packed.size() * 10, text.size());
    const Read unpacked = read_all(packed);
    EXPECT_EQ(unpacked.text, text);
    EXPECT_EQ(unpacked.error, "");
    EXPECT_TRUE(unpacked.compressed);
    // Members joined one after another read as one file.
    const Read joined = read_all(packed + gzip_of("last\n", dir));
    EXPECT_EQ(joined.text, text + "last\n");
    EXPECT_EQ(joined.error, "");
    for (const std::string& plain : {std::string(), std::string("x"), text}) {
        const Read as_is = read_all(plain);
        EXPECT_EQ(as_is.text, plain);
        EXPECT_EQ(as_is.error, "");
        EXPECT_FALSE(as_is.compressed);
    }
}

// A sync point comes at a flush after 256 KB of text.
TEST(GzipStream, AnUnfinishedFileIsReadToItsLastSyncPointAndCalledCutShort) {
    fake::TempDir dir;
    const std::string text = sample_lines(8000);
    ASSERT_GT(text.size(), 256u * 1024);
    const std::string unfinished = gzip_of(text, dir, false);
    const Read read = read_all(unfinished);
    EXPECT_EQ(read.text, text);
    EXPECT_NE(read.error.find("cut short"), std::string::npos) << read.error;
}

TEST(GzipStream, BrokenDataIsNamedAsSuch) {
    fake::TempDir dir;
    std::string packed = gzip_of(sample_lines(300), dir);
    packed[packed.size() / 2] = static_cast<char>(packed[packed.size() / 2] ^ 0x55);
    const Read read = read_all(packed);
    EXPECT_NE(read.error, "");
    // A gzip start and then rubbish.
    const Read rubbish = read_all(std::string("\x1f\x8b") + "not compressed at all");
    EXPECT_NE(rubbish.error.find("broken compressed data"), std::string::npos) << rubbish.error;
}

TEST(GzipStream, AFileThatCannotBeCreatedOrWrittenSaysWhy) {
    GzipFile file("/nonexistent-folder/f.gz");
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_FALSE(file.stream());
    // A write that fails: kept, and the stream goes bad.
    GzipFile full("/dev/full");
    ASSERT_TRUE(full.is_open());
    full.stream() << sample_lines(10);
    full.stream().flush();
    EXPECT_FALSE(full.stream());
    EXPECT_EQ(full.error(), ENOSPC);
    EXPECT_FALSE(full.finish());
}

TEST(GzipStream, OnlyNamesEndingInGzAreCompressed) {
    EXPECT_TRUE(gzip_name("r.jsonl.gz"));
    EXPECT_TRUE(gzip_name("/a/b.gz"));
    EXPECT_FALSE(gzip_name(".gz"));
    EXPECT_FALSE(gzip_name("r.jsonl"));
    EXPECT_FALSE(gzip_name("r.gzip"));
    EXPECT_FALSE(gzip_name("-"));
}

}  // namespace
}  // namespace vx
