#pragma once

#include <string>
#include <string_view>

namespace vx {

// Text that stands for itself inside HTML, between tags or in an attribute.
std::string html_escaped(std::string_view text);
// The bytes in base64 (RFC 4648, with padding), for data carried inside a page.
std::string base64(std::string_view bytes);
// `text` with every `{{key}}` of the list replaced by its value, in one pass: a value is never
// searched for keys itself.
std::string fill_template(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace vx
