// Runs build/varkonix on a pseudo-terminal and checks that every way out leaves the terminal as
// it found it: settings restored, colours and cursor reset.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace vx {
namespace {

class PtyRun {
  public:
    // Starts the program in the fixtures directory with the terminal in its usual cooked mode.
    PtyRun() {
        termios cooked{};
        cfmakeraw(&cooked);
        cooked.c_iflag |= ICRNL;
        cooked.c_oflag |= OPOST | ONLCR;
        cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN | ECHOE | ECHOK;
        cooked.c_cflag |= CS8 | CREAD;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, &cooked, nullptr) != 0) return;
        // The settings as the program will find them, read before it can change them.
        tcgetattr(slave, &before_);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            if (login_tty(slave) != 0 || chdir(VARKONIX_FIXTURES "/terminal") != 0) _exit(99);
            execl(VARKONIX_BINARY, VARKONIX_BINARY, "idle.cfg", static_cast<char*>(nullptr));
            _exit(98);
        }
        close(slave);
    }
    ~PtyRun() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    // Reads output until `marker` has been seen or the time is up.
    bool read_until(const std::string& marker, int seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (output_.find(marker) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (!drain(100)) return output_.find(marker) != std::string::npos;
        }
        return true;
    }

    // Waits for the program to end, reading its output meanwhile; returns its exit status.
    int finish(int seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            drain(50);
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                reaped_ = true;
                while (drain(50)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }

    void type(const char* keys) { ASSERT_GT(write(master_, keys, std::strlen(keys)), 0); }
    void signal(int s) { kill(pid_, s); }
    const std::string& output() const { return output_; }

    bool in_game_mode() const {
        termios now{};
        tcgetattr(master_, &now);
        return (now.c_lflag & (ICANON | ECHO)) == 0;
    }

    bool settings_restored() const {
        termios now{};
        tcgetattr(master_, &now);
        return now.c_lflag == before_.c_lflag && now.c_iflag == before_.c_iflag &&
               now.c_oflag == before_.c_oflag && now.c_cc[VMIN] == before_.c_cc[VMIN] &&
               now.c_cc[VTIME] == before_.c_cc[VTIME];
    }

  private:
    // Reads what is there; false when the program's side has closed.
    bool drain(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return true;
        char chunk[4096];
        ssize_t n = read(master_, chunk, sizeof chunk);
        if (n <= 0) return false;
        output_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    termios before_{};
    std::string output_;
};

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Terminal, SignalsRestoreTheTerminalAndEndWith128PlusTheSignal) {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        PtyRun run;
        ASSERT_TRUE(run.read_until("Heat:")) << run.output();
        EXPECT_TRUE(run.in_game_mode());
        run.signal(s);
        EXPECT_EQ(run.finish(), 128 + s) << strsignal(s);
        EXPECT_TRUE(run.settings_restored()) << strsignal(s);
        EXPECT_TRUE(ends_with(run.output(), "\x1b[0m\x1b[?25h")) << strsignal(s);
    }
}

TEST(Terminal, QuitKeyEndsTheRunNormallyAndRestoresTheTerminal) {
    PtyRun run;
    ASSERT_TRUE(run.read_until("Heat:")) << run.output();
    EXPECT_TRUE(run.in_game_mode());
    run.type("q");
    EXPECT_EQ(run.finish(), 0) << run.output();
    EXPECT_TRUE(run.settings_restored());
    EXPECT_NE(run.output().find("Varkonix v2.00"), std::string::npos);
    EXPECT_TRUE(ends_with(run.output(), "\x1b[0m"))
        << run.output().substr(run.output().size() - 40);
}

}  // namespace
}  // namespace vx
