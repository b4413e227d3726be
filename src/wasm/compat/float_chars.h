// The web engine's standard library predates std::to_chars and std::from_chars for floating
// point. The to_chars form with a precision is defined as printf's in the C locale, which the web
// engine always has, and musl's printf is exact: this is that form. from_chars reads what strtod
// reads, less what from_chars refuses: leading space, a plus sign, and hexadecimal.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
    const char* pattern = format == chars_format::fixed        ? "%.*f"
                          : format == chars_format::scientific ? "%.*e"
                          : format == chars_format::hex        ? "%.*a"
                                                               : "%.*g";
    const int size = std::snprintf(nullptr, 0, pattern, precision, value);
    if (size < 0 || size > last - first) return {last, errc::value_too_large};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, precision, value);
    std::memcpy(first, text.data(), text.size());
    return {first + size, errc{}};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || *digits == ' ' || (*digits >= '\t' && *digits <= '\r') || *digits == '+')
        return {first, errc::invalid_argument};
    std::string text(first, last);
    // "0x1p3" is a 0 followed by other text.
    const std::size_t at = static_cast<std::size_t>(digits - first);
    if (text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
        text.resize(at + 1);
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (read == HUGE_VAL || read == -HUGE_VAL || read == 0))
        return {stop, errc::result_out_of_range};
    value = read;
    return {stop, errc{}};
}

}  // namespace std
