#include "support/text.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace vx {

namespace {

std::string counted(std::string_view s) {
    return std::string(s.substr(0, max_text));
}

int digit_value(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The parts of integer text: spaces, an optional sign, an optional "$", then the digits, which
// are not checked here. Nothing when no digit text follows.
struct IntegerText {
    bool negative = false;
    bool hex = false;
    std::string_view digits;
};

std::optional<IntegerText> split_integer_text(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    IntegerText parts;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) parts.negative = s[i++] == '-';
    parts.hex = i < s.size() && s[i] == '$';
    if (parts.hex) ++i;
    if (i == s.size()) return std::nullopt;
    parts.digits = s.substr(i);
    return parts;
}

}  // namespace

std::string int_to_text(std::int32_t n) {
    return std::to_string(n);
}

std::int32_t text_to_int(std::string_view s) {
    const std::optional<IntegerText> parts = split_integer_text(s);
    if (!parts) return 0;
    const bool hex = parts->hex;
    const bool negative = parts->negative;
    std::int64_t value = 0;
    for (char c : parts->digits) {
        int d = digit_value(c, hex);
        if (d < 0) return 0;
        if (hex) {
            // Hexadecimal text keeps its low 32 bits, as a two's-complement word.
            value = ((value << 4) | d) & 0xFFFFFFFF;
        } else {
            value = value * 10 + d;
            if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return 0;
        }
    }
    if (hex) {
        auto word = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(word)) : word;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(value);
}

std::int32_t written_magnitude(std::string_view s, std::int32_t cap) {
    const std::optional<IntegerText> parts = split_integer_text(s);
    if (!parts) return 0;
    std::int64_t magnitude = 0;
    for (char c : parts->digits) {
        int d = digit_value(c, parts->hex);
        if (d < 0) return 0;
        magnitude = std::min<std::int64_t>(magnitude * (parts->hex ? 16 : 10) + d, cap);
    }
    return static_cast<std::int32_t>(magnitude);
}

bool is_integer_text(std::string_view s) {
    const std::optional<IntegerText> parts = split_integer_text(s);
    if (!parts) return false;
    for (char c : parts->digits) {
        if (digit_value(c, parts->hex) < 0) return false;
    }
    return true;
}

std::string pad_right(std::string_view s, std::size_t width) {
    std::string out = counted(s);
    if (width > max_text) width = max_text;
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

std::string upper_case(std::string_view s) {
    std::string out = counted(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string trim_left(std::string_view s) {
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : counted(s.substr(start));
}

std::string trim_right(std::string_view s) {
    std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : counted(s.substr(0, end + 1));
}

std::string trim(std::string_view s) {
    return trim_left(trim_right(s));
}

std::string left_part(std::string_view s, std::size_t n) {
    return counted(s.substr(0, n));
}

std::string right_part(std::string_view s, std::size_t n) {
    return counted(n >= s.size() ? s : s.substr(s.size() - n));
}

}  // namespace vx
