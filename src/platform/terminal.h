#pragma once

namespace vx {

// Puts a terminal on standard input into non-canonical, no-echo mode for the run and restores it
// on every way out: the destructor, and SIGINT, SIGTERM and SIGHUP, which then end the program
// with status 128 + the signal's number. On a terminal standard output, the handler also resets
// colours and shows the cursor.
class TerminalGuard {
public:
    TerminalGuard(int input_fd, int output_fd);
    ~TerminalGuard();
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;
};

}  // namespace vx
