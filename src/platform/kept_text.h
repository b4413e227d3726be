#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace vx {

// Writes the first `bytes` of the text the file at `path` holds (inflated when it is gzip
// data) to `to`: what a run that goes on with the file keeps of it. 0, or the error number
// (EIO when the file holds less).
int copy_kept_text(const std::string& path, std::ostream& to, std::uint64_t bytes);

}  // namespace vx
