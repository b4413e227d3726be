#pragma once

#include <string>
#include <string_view>

namespace vx {

// Whether `bytes` are well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond
// U+10FFFF).
bool is_utf8(std::string_view bytes);

// Text as UTF-8 for a page or a replay: kept as it is when it is UTF-8 already, and otherwise
// read as code page 437, the code page of the PC that robot files were first written on (byte 130
// is é, 219 a full block). Every byte becomes a character, so nothing is lost or refused.
std::string shown_text(std::string_view bytes);

}  // namespace vx
