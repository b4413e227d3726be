#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <ostream>
#include <streambuf>
#include <string>

namespace vx {

// A gzip file written on several threads: the text is cut into blocks of a megabyte, each
// compressed into a gzip member of its own while the next ones come, and the members are written
// to the descriptor in order. Members one after another make one gzip file for every reader, so
// a merge's output is compressed as fast as its shards are read. The first failure is kept and
// the stream goes bad.
class ParallelGzipFile {
  public:
    // Writes to `fd`, which the caller keeps and closes; `threads` blocks are compressed at once.
    ParallelGzipFile(int fd, unsigned threads);
    ~ParallelGzipFile();
    ParallelGzipFile(const ParallelGzipFile&) = delete;
    ParallelGzipFile& operator=(const ParallelGzipFile&) = delete;

    std::ostream& stream() { return stream_; }
    // Compresses and writes everything; 0 or the error number of the first failure.
    int finish();

  private:
    struct Buffer : std::streambuf {
        Buffer(int fd, unsigned threads);
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        // Hands the block gathered to a thread; writes out the members that must be done.
        void send_block();
        // Writes the oldest member once it is compressed.
        void write_oldest();

        int fd;
        unsigned threads;
        int error = 0;
        std::string block;
        std::deque<std::future<std::string>> members;
    };

    Buffer buffer_;
    std::ostream stream_;
};

}  // namespace vx
