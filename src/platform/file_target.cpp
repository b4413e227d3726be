#include "platform/file_target.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace vx {

namespace {

// More links in a row than the system follows end in ELOOP anyway.
constexpr int most_links = 40;

FileTarget existing(const struct stat& info) {
    FileTarget target;
    target.exists = true;
    target.device = info.st_dev;
    target.inode = info.st_ino;
    return target;
}

std::string folder_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder with its own links and dot-dots resolved, when it exists.
std::string real_folder(const std::string& folder) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    if (real) return real.get();
    std::error_code ignored;
    return std::filesystem::absolute(folder, ignored).lexically_normal().string();
}

}  // namespace

std::string follow_links(const std::string& path) {
    std::string name = path;
    for (int step = 0; step < most_links; ++step) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
        std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t size = ::readlink(name.c_str(), link.data(), link.size());
        if (size < 0) return name;
        link.resize(static_cast<std::size_t>(size));
        name = link.starts_with('/') ? link : folder_part(name) + "/" + link;
    }
    return name;
}

FileTarget file_target(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return existing(info);
    const std::string name = follow_links(path);
    FileTarget target;
    const std::string folder = real_folder(folder_part(name));
    target.new_name = (folder == "/" ? "" : folder) + "/" + last_part(name);
    return target;
}

FileTarget descriptor_target(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0) return existing(info);
    FileTarget target;
    target.new_name = "/dev/fd/" + std::to_string(fd);  // closed: nothing else leads there
    return target;
}

AsideTarget aside_target(const std::string& path) {
    AsideTarget target{follow_links(path), ""};
    // Asked of the name itself, which the system follows even where a link's text names no file
    // (/dev/stdout on a pipe leads to "pipe:[1234]").
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        target.refusal = S_ISDIR(info.st_mode) ? "Is a directory" : "not a regular file";
    return target;
}

void RunFiles::input(std::string label, const std::string& path) {
    inputs_.push_back({std::move(label), file_target(path)});
}

void RunFiles::output(std::string label, const std::string& path) {
    outputs_.push_back({std::move(label), file_target(path)});
}

void RunFiles::output(std::string label, int fd) {
    outputs_.push_back({std::move(label), descriptor_target(fd)});
}

std::optional<std::string> RunFiles::clash() const {
    const FileTarget null_device = file_target("/dev/null");
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const Entry& out = outputs_[i];
        for (const Entry& in : inputs_) {
            if (out.target == in.target) return out.label + " would overwrite " + in.label;
        }
        if (out.target == null_device) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (out.target == outputs_[j].target)
                return outputs_[j].label + " and " + out.label + " are the same file";
        }
    }
    return std::nullopt;
}

}  // namespace vx
