#include "platform/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vx {

namespace {

constexpr int stopping_signals[] = {SIGINT, SIGTERM, SIGHUP};

bool ignored(int s) {
    struct sigaction old;
    return sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
    sigemptyset(&caught_);
    for (int s : stopping_signals)
        if (!ignored(s)) sigaddset(&caught_, s);
    if (pipe2(wake_fds_, O_CLOEXEC) != 0) fail("pipe2");
    pthread_sigmask(SIG_BLOCK, &caught_, &old_mask_);
    signal_fd_ = signalfd(-1, &caught_, SFD_CLOEXEC);
    if (signal_fd_ < 0) {
        const int error = errno;
        pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
        close(wake_fds_[0]);
        close(wake_fds_[1]);
        errno = error;
        fail("signalfd");
    }
    watcher_ = std::thread([this] { watch(); });
}

StopSignals::~StopSignals() {
    const char end = 0;
    while (write(wake_fds_[1], &end, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
    close(signal_fd_);
    close(wake_fds_[0]);
    close(wake_fds_[1]);
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

void StopSignals::watch() {
    pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        signalfd_siginfo info;
        if (read(signal_fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
        // Later signals find the run already stopping.
        int none = 0;
        if (received_.compare_exchange_strong(none, static_cast<int>(info.ssi_signo)))
            on_signal_(static_cast<int>(info.ssi_signo));
    }
}

}  // namespace vx
