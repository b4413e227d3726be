#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/gzip_stream.h"

namespace vx {

// A gzip file that a run goes on with: its first `keep` bytes of text, as read back, are
// compressed anew into a file beside it, the run writes on there, and the file takes the old
// one's name when it is finished (also after a stop by signal, once the last lines are whole).
// Until then the old file stays as it was, so that a run killed outright loses only what it
// played since it went on, never what the file kept.
class ContinuedGzip {
  public:
    ContinuedGzip(const std::string& path, std::uint64_t keep);
    // Finishes and takes the name, when nothing failed; the file beside is removed otherwise.
    ~ContinuedGzip();
    ContinuedGzip(const ContinuedGzip&) = delete;
    ContinuedGzip& operator=(const ContinuedGzip&) = delete;

    std::ostream& stream() { return file_->stream(); }
    bool is_open() const { return error_ == 0; }
    // Finishes the file and gives it the name; the error number of the first failure, 0 when
    // there is none.
    int finish();

  private:
    std::string path_;
    std::string beside_;
    std::unique_ptr<GzipFile> file_;
    int error_ = 0;
    bool finished_ = false;
};

}  // namespace vx
