#include "platform/file_watch.h"

#include <poll.h>
#include <strings.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vx {

namespace {

constexpr std::uint32_t save_events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

bool name_matches(const std::string& pattern, const char* name) {
    const std::size_t length = std::strlen(name);
    if (!pattern.empty() && pattern[0] == '*') {
        const std::size_t tail = pattern.size() - 1;
        return length >= tail && strcasecmp(name + length - tail, pattern.c_str() + 1) == 0;
    }
    return strcasecmp(name, pattern.c_str()) == 0;
}

}  // namespace

FileWatch::FileWatch(const std::vector<Watched>& watched) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    for (const Watched& w : watched) {
        const int wd = inotify_add_watch(fd_, w.folder.c_str(), save_events);
        if (wd < 0) {
            error_ = w.folder + ": " + std::strerror(errno);
            return;
        }
        descriptors_.push_back(wd);
        watched_.push_back(w);
    }
}

FileWatch::~FileWatch() {
    if (fd_ >= 0) close(fd_);
}

// The first watched name among the events waiting, or an empty text.
std::string FileWatch::read_saves() {
    std::string saved;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = read(fd_, buffer.data(), buffer.size());
        if (n <= 0) return saved;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0) continue;
            for (std::size_t i = 0; i < descriptors_.size(); ++i) {
                if (descriptors_[i] != event->wd) continue;
                for (const std::string& name : watched_[i].names) {
                    if (saved.empty() && name_matches(name, event->name)) saved = event->name;
                }
            }
        }
    }
}

std::string FileWatch::wait_for_save(int timeout_ms, int settle_ms) {
    if (!ok()) return {};
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return {};
    const std::string saved = read_saves();
    if (saved.empty()) return {};
    // What follows at once belongs to the same save.
    while (poll(&p, 1, settle_ms) > 0)
        read_saves();
    return saved;
}

}  // namespace vx
