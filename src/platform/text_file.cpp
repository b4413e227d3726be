#include "platform/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace vx {

namespace {

constexpr int ctrl_z = 26;

std::FILE* open_regular(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(path, errno);
    struct stat info{};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw FileError(path, error);
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        int error = errno;
        ::close(fd);
        throw FileError(path, error);
    }
    return file;
}

}  // namespace

FileError::FileError(std::string path, int error)
    : std::runtime_error(path + ": " + std::strerror(error)), path_(std::move(path)), error_(error) {}

TextFile::TextFile(const std::string& path) : path_(path), file_(open_regular(path), &std::fclose) {}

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
        if (line.size() < max_line) line.push_back(static_cast<char>(c));
    }
    return line;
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
