#include "support/dos_text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace vx {
namespace {

// The C library's own table of code page 437, as a reference made apart from ours.
std::string iconv_437(char byte) {
    iconv_t convert = iconv_open("UTF-8", "CP437");
    EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1));
    char in[1] = {byte};
    char out[8] = {};
    char* from = in;
    char* to = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    EXPECT_NE(iconv(convert, &from, &in_left, &to, &out_left), static_cast<std::size_t>(-1));
    iconv_close(convert);
    return std::string(out, sizeof out - out_left);
}

TEST(DosText, TextThatIsNotUtf8IsReadAsCodePage437) {
    for (int b = 0x80; b <= 0xff; ++b) {
        const char byte = static_cast<char>(b);
        EXPECT_EQ(shown_text(std::string(1, byte)), iconv_437(byte)) << b;
    }
    // One stray byte decides for the whole text: a DOS editor's é (130) and a Latin-1 é (233).
    EXPECT_EQ(shown_text("caf\x82 \xe2\x82\xac"), "café Γé¼");
    EXPECT_EQ(shown_text("caf\xe9\r\n"), "cafΘ\r\n");
}

TEST(DosText, Utf8IsKeptAndMalformedSequencesAreNot) {
    for (const std::string text : {"", "MOVE 5\r\n\x1a", "é € 𝄞", "\x7f\x01"})
        EXPECT_EQ(shown_text(text), text) << text;
    const std::string malformed[] = {
        "\xc0\x80",          // overlong NUL
        "\xe0\x9f\xbf",      // overlong three-byte form
        "\xed\xa0\x80",      // a surrogate
        "\xf4\x90\x80\x80",  // beyond U+10FFFF
        "\xf5\x80\x80\x80",  // no such first byte
        "\xe2\x82",          // cut short at the end
        "\xe2\x82x",         // cut short by a byte that continues nothing
        "\x80",              // a continuation with nothing before it
    };
    for (const std::string& text : malformed) {
        EXPECT_FALSE(is_utf8(text)) << text;
        EXPECT_TRUE(is_utf8(shown_text(text))) << text;
        EXPECT_NE(shown_text(text), text);
    }
}

}  // namespace
}  // namespace vx
