#include "replay/gzip.h"

#include <zlib.h>

#include <stdexcept>

namespace vx {

namespace {

// Window bits for zlib that ask for a gzip header and trailer.
constexpr int gzip_window = 15 + 16;
constexpr std::size_t chunk = 1 << 16;

Bytef* input(std::string_view bytes) {
    return reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
}

}  // namespace

std::string gzip(std::string_view bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip_window, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::runtime_error("cannot start compressing");
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = input(bytes);
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("cannot compress");
    return out;
}

std::string gunzip(std::string_view compressed) {
    std::string out;
    z_stream stream{};
    if (inflateInit2(&stream, gzip_window) != Z_OK)
        throw std::runtime_error("cannot start decompressing");
    stream.next_in = input(compressed);
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    std::string buffer(chunk, '\0');
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - stream.avail_out);
        if (result == Z_STREAM_END && stream.avail_in > 0) {
            inflateReset(&stream);  // another member follows
            continue;
        }
        if (result != Z_OK) break;
        if (stream.avail_in == 0 && stream.avail_out > 0) break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("not gzip data, or cut short");
    return out;
}

}  // namespace vx
