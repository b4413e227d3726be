#pragma once

#include <string>

namespace vx {

// Where an output written as it goes (results, traces) opens its file so that a failed run
// keeps the earlier one: a regular file with something in it is not emptied, but a new file is
// written beside it under a temporary name and put in its place once complete; a failed one is
// removed and the earlier file stays. A new name, an empty file, a device or a FIFO is written
// in place at once, where what comes can be read as it comes (and --resume finds it after a kill).
class ReplacedFile {
  public:
    ReplacedFile() = default;
    // Removes a temporary file that was never put in place.
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // Opens `path` (or the temporary file beside it) for writing, emptied; the descriptor, which
    // the caller closes, or -1 with errno set.
    int open(const std::string& path, int flags);
    // Puts a file written aside in place of the earlier one once its descriptor `fd` is written
    // out (flushed to the disk first); 0, or the error number. Nothing to do for a file written
    // in place, or the second time.
    int place(int fd);
    // Removes a file written aside; the earlier file stays as it was.
    void drop();

  private:
    std::string target_;     // the file replaced, links followed
    std::string temporary_;  // empty when written in place
};

}  // namespace vx
