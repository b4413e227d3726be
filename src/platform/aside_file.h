#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vx {

// A file written into a temporary file beside `path` and renamed to `path` only once it is
// complete, so that a failed or unfinished write never leaves a broken file under that name.
// After the first failure every call does nothing and returns false, and error() says why.
// A file that is never committed is removed. A symbolic link is followed, so that its target
// is replaced; a target that is not a regular file (a folder, a device, a FIFO) is refused.
// Creates a new file beside `target` (in its folder, so that renaming it over `target` is
// atomic), named `target` with ".part" and the process number; its name goes to `temporary`.
// The descriptor (open with O_CREAT | O_EXCL and `flags`), or -1 with errno set.
int create_beside(const std::string& target, std::string& temporary, int flags);

class AsideFile {
  public:
    explicit AsideFile(std::string path) : path_(std::move(path)) {}
    ~AsideFile();
    AsideFile(const AsideFile&) = delete;
    AsideFile& operator=(const AsideFile&) = delete;

    // Creates the temporary file.
    bool open();
    bool write(std::string_view bytes);
    // Flushes the file to the disk and renames it to `path`.
    bool commit();
    // Removes the temporary file now; nothing more is written.
    void abandon() { discard(); }

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

  private:
    bool fail(int error);
    bool refuse(const std::string& reason);
    void discard();

    std::string path_;
    std::string target_;  // `path` with its links followed
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

}  // namespace vx
