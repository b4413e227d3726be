#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vx {

// Pieces of text joined into one string, for messages built from several parts. (A literal
// added to a temporary string makes g++ 12 at -O3 warn of an overlap that cannot happen.)
inline std::string concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

}  // namespace vx
