#pragma once

#include <signal.h>
#include <atomic>
#include <functional>
#include <thread>

namespace vx {

// For a run that ends cleanly when asked to: while a StopSignals lives, SIGINT, SIGTERM and
// SIGHUP (but those ignored when the program started, as under nohup) no longer end the
// program. A thread of its own takes the first of them and calls `on_signal` with its number;
// the run then stops, keeps what it has done, and ends with status 128 + that number. Threads
// started while it lives inherit the signals held back; create it before them.
class StopSignals {
  public:
    explicit StopSignals(std::function<void(int)> on_signal);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal taken, 0 while there is none.
    int received() const { return received_.load(); }

  private:
    void watch();

    std::function<void(int)> on_signal_;
    sigset_t caught_;
    sigset_t old_mask_;
    int signal_fd_ = -1;
    int wake_fds_[2] = {-1, -1};  // written to when the watch must end
    std::atomic<int> received_{0};
    std::thread watcher_;
};

}  // namespace vx
