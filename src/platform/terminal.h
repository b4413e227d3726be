#pragma once

#include <signal.h>

#include <string_view>

#include "platform/keyboard.h"

namespace vx {

// Looks after the terminal for the run. A terminal on standard input is put into non-canonical,
// no-echo mode while the run is in its foreground and restored on every way out: the
// destructor, and SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE, which then end the program with
// status 128 + the signal's number. Ctrl-Z (SIGTSTP) restores it before the program stops;
// SIGCONT sets it up again. A run in the background leaves the terminal's settings alone.
// On a terminal standard output, every way out and every stop first moves the cursor below the
// text written (the status rows) and resets colours and the cursor's visibility.
// One guard per program: the signal handlers share its state.
class TerminalGuard : public TerminalInput {
  public:
    TerminalGuard(int input_fd, int output_fd);
    ~TerminalGuard() override;
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

    // What the keyboard on standard input needs; nullptr when standard input is no terminal.
    TerminalInput* keyboard_input();
    // Also notices a run brought to the foreground without being stopped first (`fg` of a job
    // started with `&`), and sets the terminal up then.
    bool readable_now() override;
    long long now_ms() const override;

    // Where the cursor stands in the text the console has written out: rows of that text below
    // it, and whether its own row holds any. Write the text and record this with the signals
    // held (HeldSignals), or a handler in between would leave the cursor in the wrong row.
    void cursor_written(int rows_below, bool row_used);
    // True once after each time the run was continued: what was on the screen must be written
    // again.
    bool take_continued();
    // The line standard error gets when a signal ends the run (the seed that lets it be played
    // again); at most 128 bytes are kept.
    void set_farewell(std::string_view text);
};

// Holds back the signals the guard handles for as long as it lives.
class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t old_;
};

}  // namespace vx
