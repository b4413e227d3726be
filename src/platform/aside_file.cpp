#include "platform/aside_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_target.h"

namespace vx {

namespace {

constexpr int attempts = 100;

}  // namespace

int create_beside(const std::string& target, std::string& temporary, int flags) {
    for (int n = 0;; ++n) {
        temporary = target + ".part" + std::to_string(::getpid()) + "-" + std::to_string(n);
        const int fd = ::open(temporary.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST || n >= attempts) {
            temporary.clear();
            return -1;
        }
    }
}

AsideFile::~AsideFile() {
    discard();
}

void AsideFile::discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool AsideFile::fail(int error) {
    if (!failed_) error_ = std::strerror(error != 0 ? error : EIO);
    failed_ = true;
    discard();
    return false;
}

bool AsideFile::refuse(const std::string& reason) {
    error_ = reason;
    failed_ = true;
    return false;
}

bool AsideFile::open() {
    if (failed_ || file_ != nullptr) return false;
    // A link is followed to its target, and a device or a folder is never replaced.
    const AsideTarget target = aside_target(path_);
    if (!target.refusal.empty()) return refuse(target.refusal);
    target_ = target.path;
    const int fd = create_beside(target_, temporary_, O_WRONLY);
    if (fd < 0) return fail(errno);
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    return true;
}

bool AsideFile::write(std::string_view bytes) {
    if (failed_ || file_ == nullptr) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return fail(errno);
    return true;
}

bool AsideFile::commit() {
    if (failed_ || file_ == nullptr) return false;
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) return fail(errno);
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) return fail(errno);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
    temporary_.clear();
    return true;
}

}  // namespace vx
