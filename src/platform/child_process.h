#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vx {

// Another program run beside this one, started from its argument list (no shell reads it),
// with no signal held back whatever this program holds. With `capture`, its standard output
// comes to this program through a pipe; otherwise it shares this program's standard input,
// output and error, and the terminal.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args, bool capture);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when it could not be started (the reason in `error()`).
    bool started() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    // The exit status once it has ended (128 + n after signal n); none while it runs.
    std::optional<int> ended();
    // Asks it to end (SIGTERM; SIGKILL when it has not after a few seconds) and waits until it
    // has; returns its exit status.
    int stop();
    // Readable when captured output waits (for poll); -1 without capture.
    int output_descriptor() const { return out_; }
    // Takes what it has written so far, without waiting.
    void read_output();
    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string error_;
    std::optional<int> status_;
    std::string output_;
};

}  // namespace vx
