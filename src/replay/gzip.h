#pragma once

#include <string>
#include <string_view>

namespace vx {

// The bytes as one gzip member (best compression).
std::string gzip(std::string_view bytes);
// The bytes of every gzip member in `compressed`; throws std::runtime_error when they are not
// gzip data or are cut short.
std::string gunzip(std::string_view compressed);

}  // namespace vx
