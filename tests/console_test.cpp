/*
 * Compares the bytes a StreamConsole sends to a file when told it is a terminal and when told it
 * is not. The scripts run through written(), which reads the temporary file back; the failure test
 * opens its own stream on /dev/full instead.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace vx {
namespace {

// Drives a StreamConsole into a temporary file and returns the bytes it wrote.
template <typename Script>
std::string written(bool terminal, Script script) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    {
        // The console must be destroyed before the file is read back, since its destructor still
        // adds output, such as the color reset that ends the terminal results.
        StreamConsole console(file.get(), terminal);
        script(console);
    }
    std::rewind(file.get());
    std::string bytes;
    for (int c; (c = std::fgetc(file.get())) != EOF;)
        bytes.push_back(static_cast<char>(c));
    return bytes;
}

// Ends with three screen or cursor calls in a row, which on a pipe must add just one line end
// after "again".
void sample(Console& c) {
    c.text_color(3);
    c.write("Match #1");
    c.line_end();
    c.write("row 1");
    c.line_end();
    c.write("row 2");
    c.cursor_to_column_one(1);
    c.text_color(14);
    c.write("again");
    c.clear_screen();
    c.set_text_mode(3);
    c.cursor_to_column_one(0);
}

TEST(Console, TerminalGetsAnsiCodes) {
    EXPECT_EQ(written(true, sample),
              "\x1b[36mMatch #1\nrow 1\nrow 2\x1b[1A\r\x1b[93magain\x1b[2J\x1b[H\x1b[2J\x1b[H\r"
              "\x1b[0m");
}

TEST(Console, PipeGetsPlainTextAndEachRefreshOnItsOwnLines) {
    EXPECT_EQ(written(false, sample), "Match #1\nrow 1\nrow 2\nagain\n");
}

TEST(Console, EveryPaletteColour) {
    std::string out = written(true, [](Console& c) {
        for (int color = 0; color < 16; ++color)
            c.text_color(color);
    });
    EXPECT_EQ(out,
              "\x1b[30m\x1b[34m\x1b[32m\x1b[36m\x1b[31m\x1b[35m\x1b[33m\x1b[37m"
              "\x1b[90m\x1b[94m\x1b[92m\x1b[96m\x1b[91m\x1b[95m\x1b[93m\x1b[97m\x1b[0m");
}

TEST(Console, FileTextShowsControlCharactersInCaretFormOnlyOnATerminal) {
    // Control bytes show as a caret and the byte with bit 0x40 flipped: 0x01 gives A, 0x7f gives a
    // question mark. Bytes from 0x80 up pass unchanged, so UTF-8 text survives.
    const std::string from_file = "a\x01\x1b[2J\t\r\n\x1f\x7f\x80\xc3\xa9 z";
    auto script = [&](Console& c) { c.write_file_text(from_file); };
    EXPECT_EQ(written(true, script), "a^A^[[2J^I^M^J^_^?\x80\xc3\xa9 z\x1b[0m");
    EXPECT_EQ(written(false, script), from_file);
}

TEST(Console, AFailedWriteThrowsOnceWithTheErrorNumber) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "w"),
                                                         &std::fclose);
    ASSERT_NE(full, nullptr);
    StreamConsole console(full.get(), false);
    // The text is only buffered here, so the full device is noticed at the flush. After that one
    // exception, later output is discarded silently.
    console.write("lost");
    try {
        console.flush();
        FAIL() << "the write did not fail";
    } catch (const OutputError& failure) {
        EXPECT_EQ(failure.error(), ENOSPC);
    }
    console.write("dropped");
    EXPECT_NO_THROW(console.flush());
}

}  // namespace
}  // namespace vx
