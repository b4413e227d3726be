#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Operations on counted strings: every result holds at most 255 characters.
constexpr std::size_t max_text = 255;

std::string int_to_text(std::int32_t n);
// Optional leading spaces, an optional sign, then decimal digits or "$" and hexadecimal digits,
// and nothing after them; anything else, or a decimal value beyond 32 bits, gives 0.
std::int32_t text_to_int(std::string_view s);
// The magnitude of integer text as written, with no narrowing to 32 bits, capped at `cap`
// (so 99999999999 and $100000005 reach it); 0 for text that text_to_int reads as 0.
std::int32_t written_magnitude(std::string_view s, std::int32_t cap);
// Whether text_to_int reads the text as written: the same form, whatever the value. A text that
// is not one reads as 0.
bool is_integer_text(std::string_view s);
std::string pad_right(std::string_view s, std::size_t width);
std::string upper_case(std::string_view s);
std::string trim_left(std::string_view s);
std::string trim_right(std::string_view s);
std::string trim(std::string_view s);
std::string left_part(std::string_view s, std::size_t n);
std::string right_part(std::string_view s, std::size_t n);

// The low 16 bits of a value, as a signed word.
constexpr std::int16_t low_word(std::int32_t value) {
    return static_cast<std::int16_t>(value);
}

}  // namespace vx
