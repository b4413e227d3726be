/*
 * Protects an earlier file while its successor is written: open() picks a temporary file beside
 * it, place() renames that over it, and drop() removes it. An empty `temporary_` means there is
 * nothing to rename or remove.
 */
#include "platform/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/aside_file.h"
#include "platform/file_target.h"

namespace vx {

ReplacedFile::~ReplacedFile() {
    drop();
}

int ReplacedFile::open(const std::string& path, int flags) {
    const AsideTarget target = aside_target(path);
    struct stat info {};
    // Only a regular file with content is kept aside; a device, an empty file or a new name is
    // opened directly.
    const bool earlier = target.refusal.empty() && ::stat(target.path.c_str(), &info) == 0 &&
                         S_ISREG(info.st_mode) && info.st_size > 0;
    if (!earlier) return ::open(path.c_str(), flags | O_CREAT | O_TRUNC, 0666);
    target_ = target.path;
    return create_beside(target_, temporary_, flags);
}

int ReplacedFile::place(int fd) {
    if (temporary_.empty()) return 0;
    // The data must be on disk before the rename gives it the earlier file's name.
    if (::fsync(fd) != 0 || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        drop();
        return error;
    }
    temporary_.clear();
    return 0;
}

void ReplacedFile::drop() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace vx
