/*
 * Checks the string helpers and number conversions through tables of input and expected result,
 * each run by one loop that names the failing case. The tables pin down the limits callers rely
 * on: strings cut to 255 characters, text that is no number giving 0, and values that wrap or are
 * capped.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <functional>

namespace vx {
namespace {

// The call is stored as a function, so helpers with different parameters fit one table and run
// inside the loop. Lambdas that capture by reference must not outlive the test's locals.
struct TextCase {
    const char* what;
    std::function<std::string()> op;
    std::string expected;
};

TEST(Text, Operations) {
    const std::string twelve = "abcdefghijkl";
    const std::vector<TextCase> cases = {
        {"pad short", [] { return pad_right("Bob", 6); }, "Bob   "},
        {"pad never truncates", [&] { return pad_right(twelve, 9); }, twelve},
        {"upper case", [] { return upper_case("aZ9-\xe9q"); }, "AZ9-\xe9Q"},
        {"trim left", [] { return trim_left("  a b  "); }, "a b  "},
        {"trim right", [] { return trim_right("  a b  "); }, "  a b"},
        {"trim keeps tabs", [] { return trim(" \ta\t "); }, "\ta\t"},
        {"trim all spaces", [] { return trim("    "); }, ""},
        {"left part", [] { return left_part("-GN", 2); }, "-G"},
        {"left part of empty", [] { return left_part("", 5); }, ""},
        {"right part", [] { return right_part("abcdef", 2); }, "ef"},
        {"right part whole", [] { return right_part("abc", 5); }, "abc"},
        {"int to text", [] { return int_to_text(-32768); }, "-32768"},
        {"results are cut to 255", [] { return pad_right("x", 300); },
         std::string(1, 'x') + std::string(254, ' ')},
        {"long input cut", [] { return upper_case(std::string(300, 'a')); }, std::string(255, 'A')},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.op(), c.expected) << c.what;
}

TEST(Text, TextToInt) {
    // Leading spaces are skipped, but a tab, a trailing space or a second sign makes the whole
    // text invalid. Decimal values beyond 32 bits give 0, while hexadecimal ones may fill all 32
    // bits, so $FFFFFFFF is -1.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"12", 12},
        {" 12", 12},
        {"   -9", -9},
        {"+7", 7},
        {"12 ", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"$", 0},
        {"$1F", 31},
        {"$1f", 31},
        {"-$10", -16},
        {"1x", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"99999999999999999999", 0},
        {"70000", 70000},
        {"$FFFFFFFF", -1},
        {"1 2", 0},
        {"\t5", 0},
        {"+-5", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(text_to_int(text), value) << '"' << text << '"';
}

// The value as written, capped: what a range check needs where text_to_int wraps or gives 0.
TEST(Text, WrittenMagnitude) {
    // The sign is dropped, and $2710 is 10000, just at the cap. $100000005 would wrap to 5 in 32
    // bits, which a range check would accept; here it stays at the cap. Malformed text still gives
    // 0.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"9999", 9999},
        {" -9999", 9999},
        {"10000", 10000},
        {"99999999999", 10000},
        {"$270f", 9999},
        {"-$2710", 10000},
        {"$100000005", 10000},
        {"12 ", 0},
        {"", 0},
        {"$", 0},
        {"abc", 0},
        {"$FG", 0},
    };
    for (const auto& [text, magnitude] : cases)
        EXPECT_EQ(written_magnitude(text, 10000), magnitude) << '"' << text << '"';
}

TEST(Text, LowWordWrapsLikeSixteenBits) {
    // The result is the low 16 bits read as a signed number: 70000 - 65536 = 4464, 65535 - 65536 =
    // -1 and -32769 + 65536 = 32767.
    EXPECT_EQ(low_word(70000), 4464);
    EXPECT_EQ(low_word(65535), -1);
    EXPECT_EQ(low_word(-32769), 32767);
}

}  // namespace
}  // namespace vx
