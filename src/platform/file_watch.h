#pragma once

#include <string>
#include <vector>

namespace vx {

// Tells when a watched file is saved. It watches folders, not files: editors save by writing a
// new file and renaming it over the old one, and a file deleted and made again is a new file,
// which a watch on the old one would never see. A file counts as saved when it is closed after
// writing or moved in under one of the names watched; a name matches ignoring case, as robot
// files are found.
class FileWatch {
  public:
    struct Watched {
        std::string folder;
        std::vector<std::string> names;
    };

    explicit FileWatch(const std::vector<Watched>& watched);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Empty when every folder is watched; otherwise why one is not.
    const std::string& error() const { return error_; }
    // Readable when changes wait to be taken (for poll).
    int descriptor() const { return fd_; }

    // The watched names saved among the changes waiting, in order, without waiting.
    std::vector<std::string> take_saves();
    // A watched folder that was removed or moved away (as a checkout does before it makes the
    // folder again), found among the changes taken; empty while every folder is watched. No save
    // in it is seen any more.
    const std::string& lost() const { return lost_; }
    // Takes the changes that follow within `quiet_ms` of each other (an editor writing a backup,
    // then the file), for at most `longest_ms`: they belong to the save just taken.
    void settle(int quiet_ms, int longest_ms);

  private:
    int fd_ = -1;
    std::string error_;
    std::string lost_;
    std::vector<int> descriptors_;
    std::vector<Watched> watched_;  // by position of its descriptor in descriptors_
};

}  // namespace vx
