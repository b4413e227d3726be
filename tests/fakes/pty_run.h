#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace vx::fake {

struct PtyOptions {
    std::string program;            // path of the program
    std::vector<std::string> args;  // its arguments
    std::string directory;          // where it runs
    // Started as `program args > log &` is: in a process group that is not the terminal's
    // foreground, with standard output on a pipe that the test reads.
    bool background = false;
};

// Runs a program on a pseudo-terminal as a job of a minimal shell: the shell is the session
// leader, the program has a process group of its own (so that Ctrl-Z really stops it) and is the
// terminal's foreground unless started in the background. The terminal starts in its usual
// cooked mode. Everything the program writes is collected in `output()`.
class PtyRun {
  public:
    explicit PtyRun(const PtyOptions& options);
    ~PtyRun();
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    // Reads output until `marker` has been seen `times` times in all, or the time is up.
    bool read_until(const std::string& marker, int times = 1, int seconds = 20);
    // Waits for the program to end, reading its output meanwhile; returns its exit status
    // (128 + n when a signal ended it), or -1 when it has not ended in time.
    int finish(int seconds = 20);
    // Waits until the program is stopped (or, with `stopped` false, running again).
    bool wait_stopped(bool stopped = true, int seconds = 20);
    // Reads what arrives for `milliseconds`.
    void read_for(int milliseconds);

    // Types on the terminal's keyboard (Ctrl-Z as "\x1a" stops the foreground job).
    void type(const std::string& keys);
    void signal(int s);
    const std::string& output() const { return output_; }
    int count(const std::string& marker) const;

    // The terminal in the program's mode: no line editing, no echo.
    bool in_game_mode() const;
    // The terminal's settings are those the program found.
    bool settings_restored() const;

  private:
    bool drain(int timeout_ms);

    int master_ = -1;
    int out_ = -1;  // where the output is read: the terminal, or the pipe of a background run
    pid_t shell_ = -1;
    pid_t job_ = -1;
    bool reaped_ = false;
    termios before_{};
    std::string output_;
};

// `s` ends with `tail`.
bool ends_with(const std::string& s, const std::string& tail);

}  // namespace vx::fake
