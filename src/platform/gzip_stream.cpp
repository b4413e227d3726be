#include "platform/gzip_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vx {

namespace {

// deflateInit2 and inflateInit2: a gzip wrapper around the deflate data.
constexpr int gzip_window = 15 + 16;
// inflateInit2: a gzip or zlib wrapper, whichever the data has.
constexpr int any_window = 15 + 32;
constexpr int memory_level = 8;
// A sync point after every line would cost half as much again as the compressed data itself:
// one comes after this much text instead.
constexpr std::size_t sync_every = 256 * 1024;

}  // namespace

bool gzip_name(const std::string& path) {
    return path.size() > 3 && path.ends_with(".gz");
}

// --- Writing ---

GzipFile::Buffer::Buffer() {
    setp(in.data(), in.data() + in.size());
}

GzipFile::Buffer::~Buffer() {
    if (started) deflateEnd(&zip);
    if (fd >= 0) ::close(fd);
}

bool GzipFile::Buffer::write_out(const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool GzipFile::Buffer::deflate_waiting(int flush) {
    if (error != 0 || fd < 0) return false;
    zip.next_in = reinterpret_cast<unsigned char*>(pbase());
    zip.avail_in = static_cast<unsigned>(pptr() - pbase());
    int result = Z_OK;
    do {
        zip.next_out = out.data();
        zip.avail_out = static_cast<unsigned>(out.size());
        result = deflate(&zip, flush);
        if (result == Z_STREAM_ERROR) {
            error = EIO;
            return false;
        }
        if (!write_out(out.data(), out.size() - zip.avail_out)) return false;
    } while (zip.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    setp(in.data(), in.data() + in.size());
    return true;
}

GzipFile::Buffer::int_type GzipFile::Buffer::overflow(int_type c) {
    unsynced += static_cast<std::size_t>(pptr() - pbase());
    if (!deflate_waiting(Z_NO_FLUSH)) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int GzipFile::Buffer::sync() {
    unsynced += static_cast<std::size_t>(pptr() - pbase());
    const bool sync_point = unsynced >= sync_every;
    if (sync_point) unsynced = 0;
    return deflate_waiting(sync_point ? Z_SYNC_FLUSH : Z_NO_FLUSH) ? 0 : -1;
}

GzipFile::GzipFile(const std::string& path) : stream_(&buffer_) {
    buffer_.fd = replaced_.open(path, O_WRONLY | O_CLOEXEC);
    if (buffer_.fd < 0) {
        buffer_.error = errno;
    } else if (deflateInit2(&buffer_.zip, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip_window,
                            memory_level, Z_DEFAULT_STRATEGY) != Z_OK) {
        buffer_.error = ENOMEM;
    } else {
        buffer_.started = true;
    }
    if (buffer_.error != 0) stream_.setstate(std::ios::badbit);
}

void GzipFile::abandon() {
    if (buffer_.fd < 0) return;
    replaced_.drop();
    ::close(buffer_.fd);
    buffer_.fd = -1;
    stream_.setstate(std::ios::badbit);
}

GzipFile::~GzipFile() {
    if (buffer_.fd >= 0) finish();
}

bool GzipFile::finish() {
    if (buffer_.fd < 0) return buffer_.error == 0;
    buffer_.deflate_waiting(Z_FINISH);
    if (buffer_.error == 0) {
        buffer_.error = replaced_.place(buffer_.fd);
    } else {
        replaced_.drop();
    }
    if (::close(buffer_.fd) != 0 && buffer_.error == 0) buffer_.error = errno;
    buffer_.fd = -1;
    if (buffer_.error != 0) stream_.setstate(std::ios::badbit);
    return buffer_.error == 0;
}

// --- Reading ---

MaybeGzipReader::Buffer::Buffer(std::istream& from) : source(from) {}

MaybeGzipReader::Buffer::~Buffer() {
    if (started) inflateEnd(&zip);
}

bool MaybeGzipReader::Buffer::fill_raw() {
    if (!source) return false;
    source.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    const auto got = static_cast<unsigned>(source.gcount());
    zip.next_in = raw.data();
    zip.avail_in = got;
    return got > 0;
}

bool MaybeGzipReader::Buffer::inflate_some() {
    for (;;) {
        if (zip.avail_in == 0 && !fill_raw()) {
            if (inflating) error = "cut short: the compressed data ends before its trailer";
            return false;
        }
        if (!inflating) {
            // Another member after the last one ended.
            if (inflateReset(&zip) != Z_OK) return false;
            inflating = true;
        }
        zip.next_out = reinterpret_cast<unsigned char*>(out.data());
        zip.avail_out = static_cast<unsigned>(out.size());
        const int result = inflate(&zip, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            inflating = false;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            error = std::string("broken compressed data (") +
                    (zip.msg != nullptr ? zip.msg : "zlib error " + std::to_string(result)) + ")";
            return false;
        }
        const std::size_t made = out.size() - zip.avail_out;
        if (made > 0) {
            setg(out.data(), out.data(), out.data() + made);
            return true;
        }
    }
}

bool MaybeGzipReader::Buffer::start() {
    fill_raw();
    if (zip.avail_in < 2 || raw[0] != 0x1f || raw[1] != 0x8b) {
        mode = Mode::plain;
        return true;
    }
    mode = Mode::gzip;
    if (inflateInit2(&zip, any_window) != Z_OK) {
        error = "cannot start decompressing";
        return false;
    }
    started = true;
    inflating = true;
    return true;
}

bool MaybeGzipReader::Buffer::pass_raw() {
    if (zip.avail_in == 0 && !fill_raw()) return false;
    char* begin = reinterpret_cast<char*>(raw.data());
    setg(begin, begin, begin + zip.avail_in);
    zip.avail_in = 0;
    return true;
}

MaybeGzipReader::Buffer::int_type MaybeGzipReader::Buffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!ended && mode == Mode::unknown) ended = !start();
    if (!ended) ended = !(mode == Mode::gzip ? inflate_some() : pass_raw());
    return ended ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

MaybeGzipReader::MaybeGzipReader(std::istream& source) : buffer_(source), stream_(&buffer_) {}

MaybeGzipReader::~MaybeGzipReader() = default;

}  // namespace vx
