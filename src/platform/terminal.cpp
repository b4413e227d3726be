#include "platform/terminal.h"

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace vx {

namespace {

// A signal handler can reach nothing but static storage: this is the one piece of it. Whatever
// the handlers change is a sig_atomic_t, and the program changes it only with the signals
// blocked.
struct SavedTerminal {
    int input_fd = -1;
    int output_fd = -1;
    bool input_terminal = false;
    bool output_terminal = false;
    termios settings{};       // as the run found them
    termios game_settings{};  // non-canonical, no echo
    volatile sig_atomic_t game_settings_on = 0;
    volatile sig_atomic_t continued = 0;
    // Where the cursor stands in the text written out so far (see TerminalGuard::cursor_written).
    volatile sig_atomic_t rows_below = 0;
    volatile sig_atomic_t row_used = 0;
    // Written on standard error when a signal ends the run.
    char farewell[128] = {};
    std::size_t farewell_size = 0;
};
SavedTerminal saved;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Every signal the guard handles, and SIGTTOU: with it blocked, restoring the settings from the
// background neither stops the run nor is refused.
sigset_t guarded_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : ending_signals)
        sigaddset(&set, s);
    for (int s : {SIGTSTP, SIGCONT, SIGTTOU})
        sigaddset(&set, s);
    return set;
}

bool in_foreground() {
    return tcgetpgrp(saved.input_fd) == getpgrp();
}

// The functions below run in signal handlers, or with the guarded signals blocked.

void set_up_input() {
    if (!saved.input_terminal || saved.game_settings_on != 0 || !in_foreground()) return;
    tcsetattr(saved.input_fd, TCSANOW, &saved.game_settings);
    saved.game_settings_on = 1;
}

void restore_input() {
    if (saved.game_settings_on == 0) return;
    tcsetattr(saved.input_fd, TCSANOW, &saved.settings);
    saved.game_settings_on = 0;
}

void write_all(const char* bytes, std::size_t size, int fd = saved.output_fd) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Takes the cursor to a fresh line below the text written, then resets colours and shows the
// cursor, so that whatever the shell writes next starts there.
void leave_screen() {
    if (!saved.output_terminal) return;
    char bytes[32];
    std::size_t n = 0;
    auto add = [&](const char* text) {
        while (*text != '\0')
            bytes[n++] = *text++;
    };
    const int rows = saved.rows_below;
    if (rows > 0) {
        add("\x1b[");
        char digits[12];
        int count = 0;
        for (int v = rows; v > 0; v /= 10)
            digits[count++] = static_cast<char>('0' + v % 10);
        while (count > 0)
            bytes[n++] = digits[--count];
        add("B");
    }
    if (rows > 0 || saved.row_used != 0) add("\r\n");
    add("\x1b[0m\x1b[?25h");
    write_all(bytes, n);
    saved.rows_below = 0;
    saved.row_used = 0;
}

void handle(int s, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_mask = guarded_signals();
    // Waits, reads and writes carry on after a stop instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(s, &action, nullptr);
}

// A signal ignored when the program started (nohup, a background job of a shell without job
// control) stays ignored.
void handle_unless_ignored(int s, void (*handler)(int)) {
    struct sigaction old;
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    handle(s, handler);
}

void continue_run() {
    set_up_input();
    saved.continued = 1;
}

extern "C" void on_ending_signal(int signal_number) {
    restore_input();
    leave_screen();
    write_all(saved.farewell, saved.farewell_size, STDERR_FILENO);
    _exit(128 + signal_number);
}

// Leaves the terminal as it was, stops as the signal does by default, and on SIGCONT goes on here.
extern "C" void on_stop_signal(int) {
    const int saved_errno = errno;
    restore_input();
    leave_screen();
    handle(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued (or never stopped, in an orphaned process group, where stops are discarded).
    handle(SIGTSTP, on_stop_signal);
    continue_run();
    errno = saved_errno;
}

extern "C" void on_continue_signal(int) {
    const int saved_errno = errno;
    continue_run();
    errno = saved_errno;
}

// Runs `action` with the guarded signals held back, so that no handler sees a half-made change.
template <typename Action>
void with_signals_blocked(Action action) {
    const HeldSignals held;
    action();
}

}  // namespace

HeldSignals::HeldSignals() {
    const sigset_t blocked = guarded_signals();
    pthread_sigmask(SIG_BLOCK, &blocked, &old_);
}

HeldSignals::~HeldSignals() {
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

TerminalGuard::TerminalGuard(int input_fd, int output_fd) {
    saved.input_fd = input_fd;
    saved.output_fd = output_fd;
    saved.output_terminal = isatty(output_fd) == 1;
    if (isatty(input_fd) == 1 && tcgetattr(input_fd, &saved.settings) == 0) {
        saved.input_terminal = true;
        saved.game_settings = saved.settings;
        saved.game_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        saved.game_settings.c_cc[VMIN] = 1;
        saved.game_settings.c_cc[VTIME] = 0;
    }
    with_signals_blocked([] { set_up_input(); });
    for (int s : ending_signals)
        handle_unless_ignored(s, on_ending_signal);
    if (saved.input_terminal || saved.output_terminal) {
        handle_unless_ignored(SIGTSTP, on_stop_signal);
        handle(SIGCONT, on_continue_signal);
    }
}

TerminalGuard::~TerminalGuard() {
    with_signals_blocked([] {
        restore_input();
        // Normally the text written ends on a line of its own; then this writes nothing.
        if (saved.rows_below > 0 || saved.row_used != 0) leave_screen();
    });
    for (int s : ending_signals)
        handle_unless_ignored(s, SIG_DFL);
    handle_unless_ignored(SIGTSTP, SIG_DFL);
    handle(SIGCONT, SIG_DFL);
    saved.input_terminal = false;
    saved.farewell_size = 0;
}

TerminalInput* TerminalGuard::keyboard_input() {
    return saved.input_terminal ? this : nullptr;
}

bool TerminalGuard::readable_now() {
    if (!in_foreground()) return false;
    if (saved.game_settings_on == 0) with_signals_blocked([] { set_up_input(); });
    return true;
}

long long TerminalGuard::now_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TerminalGuard::cursor_written(int rows_below, bool row_used) {
    // Each store is atomic; a signal between the two sees the cursor at most one line off.
    saved.rows_below = rows_below;
    saved.row_used = row_used ? 1 : 0;
}

void TerminalGuard::set_farewell(std::string_view text) {
    with_signals_blocked([text] {
        saved.farewell_size = std::min(text.size(), sizeof saved.farewell);
        std::memcpy(saved.farewell, text.data(), saved.farewell_size);
    });
}

bool TerminalGuard::take_continued() {
    if (saved.continued == 0) return false;
    saved.continued = 0;
    return true;
}

}  // namespace vx
