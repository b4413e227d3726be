#pragma once

#include <zlib.h>

#include <array>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/replaced_file.h"

namespace vx {

// Whether a file of this name is written compressed: its name ends in ".gz".
bool gzip_name(const std::string& path);

// A gzip file written as a stream. A flush of the stream compresses what it holds, and once
// 256 KB of text have come since the last, writes a sync point: a reader gets everything up to
// there even from a file whose writer was killed. finish() writes the rest and the trailer. The
// first failure is kept and the stream goes bad.
class GzipFile {
  public:
    // Creates the file, or writes a new one beside an earlier file of the name that replaces it
    // once finished without a failure (see ReplacedFile); error() says why when it cannot be
    // opened.
    explicit GzipFile(const std::string& path);
    // Finishes the file when finish() was not called, without a word on failure.
    ~GzipFile();
    GzipFile(const GzipFile&) = delete;
    GzipFile& operator=(const GzipFile&) = delete;

    std::ostream& stream() { return stream_; }
    bool is_open() const { return buffer_.fd >= 0; }
    // Writes what is left and the trailer and closes the file, putting it in place of the earlier
    // one; false after a failure (the earlier file then stays).
    bool finish();
    // The error number of the first failure, 0 while there is none.
    int error() const { return buffer_.error; }
    // Ends the file without putting it anywhere: an earlier file of the name stays as it was.
    void abandon();

  private:
    struct Buffer : std::streambuf {
        int fd = -1;
        int error = 0;
        bool started = false;
        std::size_t unsynced = 0;  // bytes of text since the last sync point
        z_stream zip{};
        std::array<char, 1 << 16> in{};
        std::array<unsigned char, 1 << 16> out{};
        Buffer();
        ~Buffer() override;
        int_type overflow(int_type c) override;
        int sync() override;
        // Compresses what is waiting with `flush` (Z_SYNC_FLUSH or Z_FINISH) and writes it.
        bool deflate_waiting(int flush);
        bool write_out(const unsigned char* data, std::size_t size);
    };

    ReplacedFile replaced_;
    Buffer buffer_;
    std::ostream stream_;
};

// Reads `source` as it is, or inflated when it begins as gzip data does (bytes 1f 8b), so that a
// reader takes plain and compressed files, and standard input, alike. Members of a gzip file
// that are joined one after the other (cat a.gz b.gz) are read one after the other.
class MaybeGzipReader {
  public:
    explicit MaybeGzipReader(std::istream& source);
    ~MaybeGzipReader();
    MaybeGzipReader(const MaybeGzipReader&) = delete;
    MaybeGzipReader& operator=(const MaybeGzipReader&) = delete;

    std::istream& stream() { return stream_; }
    bool compressed() const { return buffer_.mode == Mode::gzip; }
    // What is wrong with compressed data read so far: broken, or cut short before its trailer
    // (known once everything was read). Empty when nothing is.
    const std::string& error() const { return buffer_.error; }

  private:
    enum class Mode { unknown, plain, gzip };
    struct Buffer : std::streambuf {
        explicit Buffer(std::istream& source);
        ~Buffer() override;
        int_type underflow() override;
        // Reads the first bytes and picks the mode; false when decompressing cannot start.
        bool start();
        // Reads more of the source into `raw`; false at its end.
        bool fill_raw();
        // The next piece of the file: as read, or inflated. False at its end or a fault.
        bool pass_raw();
        bool inflate_some();

        std::istream& source;
        Mode mode = Mode::unknown;
        bool started = false;    // the inflater is set up
        bool inflating = false;  // inside a member: its trailer not yet read
        bool ended = false;
        std::string error;
        z_stream zip{};
        std::array<unsigned char, 1 << 16> raw{};
        std::array<char, 1 << 16> out{};
    };

    Buffer buffer_;
    std::istream stream_;
};

}  // namespace vx
