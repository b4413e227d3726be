#include "platform/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace vx {

namespace {

// A signal handler can reach nothing but static storage: this is the one piece of it.
struct SavedTerminal {
    int input_fd = -1;
    int output_fd = -1;
    bool input_saved = false;
    bool output_terminal = false;
    termios settings{};
};
SavedTerminal saved;

void restore_terminal() {
    if (saved.input_saved) tcsetattr(saved.input_fd, TCSANOW, &saved.settings);
    if (saved.output_terminal) {
        static const char reset[] = "\x1b[0m\x1b[?25h";
        ssize_t ignored = write(saved.output_fd, reset, sizeof reset - 1);
        (void)ignored;
    }
}

extern "C" void on_signal(int signal_number) {
    restore_terminal();
    _exit(128 + signal_number);
}

}  // namespace

TerminalGuard::TerminalGuard(int input_fd, int output_fd) {
    saved.input_fd = input_fd;
    saved.output_fd = output_fd;
    saved.output_terminal = isatty(output_fd) == 1;
    if (isatty(input_fd) == 1 && tcgetattr(input_fd, &saved.settings) == 0) {
        saved.input_saved = true;
        termios raw = saved.settings;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(input_fd, TCSANOW, &raw);
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

TerminalGuard::~TerminalGuard() {
    if (saved.input_saved) tcsetattr(saved.input_fd, TCSANOW, &saved.settings);
    saved.input_saved = false;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

}  // namespace vx
