#pragma once

#include <string>
#include <vector>

namespace vx {

// Tells when a watched file is saved. It watches folders, not files: editors save by writing a
// new file and renaming it over the old one, which a watch on the old file would never see.
// A file counts as saved when it is written and closed, moved in, or created, under one of the
// names watched; a name matches ignoring case, as robot files are found.
class FileWatch {
  public:
    struct Watched {
        std::string folder;
        // Names in that folder; a name starting with "*" matches every name ending in the rest
        // ("*.VX").
        std::vector<std::string> names;
    };

    explicit FileWatch(const std::vector<Watched>& watched);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // False when the system's file watching could not be set up (the reason in `error()`).
    bool ok() const { return fd_ >= 0 && error_.empty(); }
    const std::string& error() const { return error_; }

    // Waits up to `timeout_ms` for a save; returns the name saved, or an empty text when none
    // came. Saves that follow within `settle_ms` (an editor writing a backup, then the file) are
    // taken with the first.
    std::string wait_for_save(int timeout_ms, int settle_ms = 150);

  private:
    std::string read_saves();

    int fd_ = -1;
    std::string error_;
    std::vector<int> descriptors_;
    std::vector<Watched> watched_;  // by position of the watch descriptor in descriptors_
};

}  // namespace vx
