/*
 * Copies the start of a file's text to a stream in pieces of up to 64 KB, counting bytes after any
 * inflating, not bytes on disk.
 */
#include "platform/kept_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>

#include "platform/gzip_stream.h"

namespace vx {

int copy_kept_text(const std::string& path, std::ostream& to, std::uint64_t bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return errno != 0 ? errno : EIO;
    MaybeGzipReader text(file);
    std::array<char, 1 << 16> piece{};
    while (bytes > 0) {
        const auto want = static_cast<std::streamsize>(
            std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>(piece.size())));
        text.stream().read(piece.data(), want);
        const std::streamsize got = text.stream().gcount();
        // The text ended, or its compressed data broke, before the count was reached; what came
        // earlier is already in `to`.
        if (got <= 0) return EIO;
        to.write(piece.data(), got);
        bytes -= static_cast<std::uint64_t>(got);
    }
    return 0;
}

}  // namespace vx
