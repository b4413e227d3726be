#pragma once

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/replaced_file.h"

namespace vx {

// An output stream that reaches its file a whole number of lines at a time: every write call
// carries complete lines, newline included, so that a run killed between two calls never
// leaves half a line, and a line that a full disk or a file-size limit cuts is taken back off a
// regular file. Lines wait in memory until the stream is flushed (or many have gathered). The
// first failure is kept, the stream goes bad, and everything after it is dropped.
class LineFile {
  public:
    // What becomes of an earlier file of the name: replaced once the new one is closed without a
    // failure (see ReplacedFile), or emptied at once, for a file that is followed as it is
    // written (tail -f) even when one was there before.
    enum class Earlier { replaced, emptied };

    // Creates the file; error() says why when it cannot be opened.
    explicit LineFile(const std::string& path, Earlier earlier = Earlier::replaced);
    // Writes on at the end of the file's first `keep` bytes, cutting whatever follows them.
    LineFile(const std::string& path, std::uint64_t keep);
    // Writes to a descriptor the caller keeps open (standard output).
    explicit LineFile(int fd);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    std::ostream& stream() { return stream_; }
    bool is_open() const { return fd_ >= 0; }
    // Writes out the lines waiting and closes the file, putting it in place of the earlier one
    // when nothing failed (and removing it, the earlier file kept, when something did); error()
    // after it. The destructor closes a file not closed yet, without a word on failure.
    int close();
    // The error number of the first failure (opening, writing), 0 while there is none.
    int error() const { return buffer_.error; }

  private:
    struct Buffer : std::streambuf {
        int fd = -1;
        int error = 0;
        std::string pending;
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;
        // Writes out the complete lines waiting; false after a failure.
        bool write_lines();
        // Writes `size` bytes of complete lines; on a failure keeps the error, takes a cut line
        // back off a regular file and drops what waits.
        bool write_out(const char* lines, std::size_t size);
    };

    ReplacedFile replaced_;
    int fd_;
    bool owned_;
    Buffer buffer_;
    std::ostream stream_;
};

// Lets a write beyond the file-size limit (ulimit -f) fail with EFBIG, reported like any failed
// write, instead of killing the program with SIGXFSZ.
void fail_writes_beyond_size_limit();

}  // namespace vx
