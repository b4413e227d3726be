#include "platform/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace vx {

namespace {

// Lines gathered beyond this are written out without waiting for a flush.
constexpr std::size_t gather_limit = 1 << 16;

}  // namespace

LineFile::LineFile(const std::string& path, Earlier earlier)
    : fd_(earlier == Earlier::replaced
              ? replaced_.open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY)
              : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666)),
      owned_(true),
      stream_(&buffer_) {
    buffer_.fd = fd_;
    if (fd_ < 0) {
        buffer_.error = errno;
        stream_.setstate(std::ios::badbit);
    }
}

LineFile::LineFile(const std::string& path, std::uint64_t keep)
    : fd_(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)), owned_(true), stream_(&buffer_) {
    buffer_.fd = fd_;
    if (fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(keep)) == 0 &&
        ::lseek(fd_, 0, SEEK_END) >= 0) {
        return;
    }
    buffer_.error = errno;
    stream_.setstate(std::ios::badbit);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.fd = -1;
}

LineFile::LineFile(int fd) : fd_(fd), owned_(false), stream_(&buffer_) {
    buffer_.fd = fd_;
}

LineFile::~LineFile() {
    if (owned_) {
        close();
    } else {
        buffer_.write_lines();
    }
}

int LineFile::close() {
    if (!owned_ || fd_ < 0) return buffer_.error;
    buffer_.write_lines();
    if (buffer_.error == 0) {
        buffer_.error = replaced_.place(fd_);
    } else {
        replaced_.drop();
    }
    if (::close(fd_) != 0 && buffer_.error == 0) buffer_.error = errno;
    fd_ = -1;
    buffer_.fd = -1;
    if (buffer_.error != 0) stream_.setstate(std::ios::badbit);
    return buffer_.error;
}

LineFile::Buffer::int_type LineFile::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending.push_back(traits_type::to_char_type(c));
    if (c == '\n' && pending.size() >= gather_limit && !write_lines()) return traits_type::eof();
    return c;
}

std::streamsize LineFile::Buffer::xsputn(const char* s, std::streamsize n) {
    const auto size = static_cast<std::size_t>(n);
    // A large block with nothing waiting before it goes out from where it is, without a copy:
    // its complete lines now, the rest waits.
    if (pending.empty() && size >= gather_limit && error == 0) {
        const void* last = ::memrchr(s, '\n', size);
        const std::size_t lines =
            last == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(last) - s) + 1;
        if (!write_out(s, lines)) return 0;
        pending.assign(s + lines, size - lines);
        return n;
    }
    pending.append(s, size);
    if (pending.size() >= gather_limit && !write_lines()) return 0;
    return n;
}

int LineFile::Buffer::sync() {
    return write_lines() ? 0 : -1;
}

bool LineFile::Buffer::write_lines() {
    if (error != 0) {
        pending.clear();
        errno = error;
        return false;
    }
    const std::size_t end = pending.rfind('\n');
    if (end == std::string::npos) return true;
    if (!write_out(pending.data(), end + 1)) return false;
    pending.erase(0, end + 1);
    return true;
}

bool LineFile::Buffer::write_out(const char* lines, std::size_t size) {
    if (size == 0) return true;
    // Where the lines start, to take a cut line back off a regular file.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, lines + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            error = n < 0 ? errno : EIO;
            break;
        }
    }
    if (error == 0) return true;
    // A cut line is taken back off a regular file: what stays ends at a line's end.
    struct stat info {};
    if (done > 0 && start >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const void* last_end = ::memrchr(lines, '\n', done);
        const off_t whole =
            last_end == nullptr
                ? 0
                : static_cast<off_t>(static_cast<const char*>(last_end) - lines + 1);
        const int ignored = ::ftruncate(fd, start + whole);
        static_cast<void>(ignored);  // nothing more can be done for the file
    }
    pending.clear();
    errno = error;
    return false;
}

void fail_writes_beyond_size_limit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace vx
