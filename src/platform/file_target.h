#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vx {

// Where a name leads once its symbolic links are followed: the file itself (its device and
// inode) when one is there, otherwise the absolute name a new file would be created under. Two
// names lead to the same place exactly when their targets are equal.
struct FileTarget {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string new_name;  // when it does not exist

    bool operator==(const FileTarget&) const = default;
};

FileTarget file_target(const std::string& path);
// The file open on descriptor `fd` (standard output for "-").
FileTarget descriptor_target(int fd);

// `path` with every symbolic link of its last part followed, so that a file written aside and
// renamed replaces the link's target, not the link. `path` itself when it is no link.
std::string follow_links(const std::string& path);

// The file that a file written aside (under a temporary name in the same folder, renamed when
// complete) replaces: `path` with its links followed. Only a regular file or a new name may be
// replaced: `refusal` says why anything else (a directory, a device, a FIFO) is left alone.
struct AsideTarget {
    std::string path;
    std::string refusal;  // empty when the file may be written
};
AsideTarget aside_target(const std::string& path);

// The files a run reads and the outputs it writes, to refuse an output that would overwrite an
// input or another output before anything is opened. Each is named for the message as the user
// wrote it ("--trace-file x.txt", "the robot file Sniper.VX").
class RunFiles {
  public:
    void input(std::string label, const std::string& path);
    void output(std::string label, const std::string& path);
    void output(std::string label, int fd);
    // The first output that leads where an input or an earlier output does, as a sentence;
    // none when every output has a place of its own. Writing twice into the null device loses
    // nothing, so it is allowed.
    std::optional<std::string> clash() const;

  private:
    struct Entry {
        std::string label;
        FileTarget target;
    };
    std::vector<Entry> inputs_;
    std::vector<Entry> outputs_;
};

}  // namespace vx
