#include "platform/file_watch.h"

#include <poll.h>
#include <strings.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace vx {

namespace {

// A file created empty is not saved yet: its closing after the writes is.
constexpr std::uint32_t save_events = IN_CLOSE_WRITE | IN_MOVED_TO;
// The folder itself gone: a watch on it sees nothing more, even once a folder of that name is
// made again. IN_IGNORED comes whenever a watch ends, unasked.
constexpr std::uint32_t folder_events = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t folder_gone = folder_events | IN_IGNORED | IN_UNMOUNT;

}  // namespace

FileWatch::FileWatch(const std::vector<Watched>& watched) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    for (const Watched& w : watched) {
        const int wd =
            inotify_add_watch(fd_, w.folder.c_str(), save_events | folder_events | IN_ONLYDIR);
        if (wd < 0) {
            error_ = w.folder + ": " + std::strerror(errno);
            return;
        }
        // Two folder names for one folder give one descriptor: its names are added.
        const auto known = std::find(descriptors_.begin(), descriptors_.end(), wd);
        if (known != descriptors_.end()) {
            std::vector<std::string>& names = watched_[known - descriptors_.begin()].names;
            names.insert(names.end(), w.names.begin(), w.names.end());
            continue;
        }
        descriptors_.push_back(wd);
        watched_.push_back(w);
    }
}

FileWatch::~FileWatch() {
    if (fd_ >= 0) close(fd_);
}

std::vector<std::string> FileWatch::take_saves() {
    std::vector<std::string> saved;
    if (fd_ < 0) return saved;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = read(fd_, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return saved;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folder = std::find(descriptors_.begin(), descriptors_.end(), event->wd);
            if (folder == descriptors_.end()) continue;
            if ((event->mask & folder_gone) != 0) {
                if (lost_.empty()) lost_ = watched_[folder - descriptors_.begin()].folder;
                // A folder moved away is watched no more under its new name either.
                if ((event->mask & IN_MOVE_SELF) != 0) inotify_rm_watch(fd_, event->wd);
                continue;
            }
            if (event->len == 0) continue;
            for (const std::string& name : watched_[folder - descriptors_.begin()].names) {
                if (strcasecmp(name.c_str(), event->name) == 0) saved.push_back(name);
            }
        }
    }
}

void FileWatch::settle(int quiet_ms, int longest_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(longest_ms);
    pollfd p{fd_, POLLIN, 0};
    while (std::chrono::steady_clock::now() < end && poll(&p, 1, quiet_ms) > 0)
        take_saves();
}

}  // namespace vx
