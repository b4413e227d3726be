#include "platform/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vx {

namespace {

constexpr int ctrl_z = 26;

// Why a file that opened is still refused: only a regular file has an end that reading reaches.
// A FIFO waits for a writer, a device such as /dev/zero never ends.
int refusal(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

// Opened without blocking, so that a FIFO with no writer cannot hold the run before it is seen
// to be no regular file (reading a regular file never blocks, so the flag may stay); O_NOCTTY
// keeps a terminal from becoming ours.
std::FILE* open_regular(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw FileError(path, errno);
    struct stat info {};
    int error = fstat(fd, &info) != 0 ? errno : refusal(info);
    std::FILE* file = nullptr;
    if (error == 0 && (file = fdopen(fd, "rb")) == nullptr) error = errno;
    if (error != 0) {
        ::close(fd);
        throw FileError(path, error);
    }
    return file;
}

// A UTF-8 byte-order mark, written by some editors, is no part of the first line.
void skip_byte_order_mark(std::FILE* file, const std::string& path) {
    static constexpr unsigned char mark[] = {0xEF, 0xBB, 0xBF};
    unsigned char head[sizeof mark]{};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    if (std::ferror(file)) throw FileError(path, errno != 0 ? errno : EIO);
    if (got == sizeof mark && std::equal(head, head + got, mark)) return;
    if (std::fseek(file, 0, SEEK_SET) != 0) throw FileError(path, errno);
}

}  // namespace

FileError::FileError(std::string path, int error)
    : std::runtime_error(path + ": " + std::strerror(error)),
      path_(std::move(path)),
      error_(error) {}

TextFile::TextFile(const std::string& path, std::size_t line_limit)
    : path_(path), line_limit_(line_limit), file_(open_regular(path), &std::fclose) {
    skip_byte_order_mark(file_.get(), path_);
}

int TextFile::peek() {
    int c = std::getc(file_.get());
    if (c == EOF) {
        if (std::ferror(file_.get())) throw FileError(path_, errno != 0 ? errno : EIO);
        return EOF;
    }
    std::ungetc(c, file_.get());
    return c;
}

bool TextFile::at_end() {
    if (ended_) return true;
    int c = peek();
    if (c == EOF || c == ctrl_z) ended_ = true;
    return ended_;
}

std::string TextFile::read_line() {
    std::string line;
    if (at_end()) return line;
    std::FILE* f = file_.get();
    for (;;) {
        int c = std::getc(f);
        if (c == EOF) {
            if (std::ferror(f)) throw FileError(path_, errno != 0 ? errno : EIO);
            ended_ = true;
            break;
        }
        if (c == ctrl_z) {
            ended_ = true;
            break;
        }
        if (c == '\n') break;
        if (c == '\r') {
            if (peek() == '\n') std::getc(f);
            break;
        }
        if (line.size() < line_limit_) line.push_back(static_cast<char>(c));
    }
    return line;
}

std::vector<std::string> read_text_lines(const std::string& path, std::size_t line_limit) {
    TextFile file(path, line_limit);
    std::vector<std::string> lines;
    while (!file.at_end())
        lines.push_back(file.read_line());
    return lines;
}

std::vector<std::string> split_text_lines(std::string_view bytes, std::size_t line_limit) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != ctrl_z) {
        std::string line;
        while (i < bytes.size()) {
            const char c = bytes[i++];
            if (c == ctrl_z) {
                i = bytes.size();
                break;
            }
            if (c == '\n') break;
            if (c == '\r') {
                if (i < bytes.size() && bytes[i] == '\n') ++i;
                break;
            }
            if (line.size() < line_limit) line.push_back(c);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string find_ignoring_case(const std::string& path) {
    if (access(path.c_str(), F_OK) == 0) return path;
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), &closedir);
    if (!listing) return path;
    while (dirent* entry = readdir(listing.get())) {
        if (strcasecmp(entry->d_name, base.c_str()) == 0) {
            return slash == std::string::npos ? std::string(entry->d_name) : dir + entry->d_name;
        }
    }
    return path;
}

}  // namespace vx
