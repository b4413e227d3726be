#include "fakes/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace vx::fake {

namespace {

termios cooked_mode() {
    termios cooked{};
    cfmakeraw(&cooked);
    cooked.c_iflag |= ICRNL;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN | ECHOE | ECHOK;
    cooked.c_cflag |= CS8 | CREAD;
    cooked.c_cc[VINTR] = 3;
    cooked.c_cc[VSUSP] = 26;
    cooked.c_cc[VQUIT] = 28;
    return cooked;
}

using Clock = std::chrono::steady_clock;

// The job: a process group of its own, started once the shell has given it the terminal.
[[noreturn]] void start_job(const PtyOptions& options, int go, int out) {
    setpgid(0, 0);
    char byte = 0;
    if (read(go, &byte, 1) != 1) _exit(97);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    if (chdir(options.directory.c_str()) != 0) _exit(99);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& a : options.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The job starts as from a shell with job control, whatever the test inherited (under nohup
    // SIGHUP is ignored, and an ignored signal stays ignored across exec).
    for (int s : {SIGTTOU, SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGCONT})
        signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(argv[0], argv.data());
    _exit(98);
}

// The shell: session leader on the terminal; hands the terminal to the job unless it runs in
// the background, tells the test its number, and ends with the job's status.
[[noreturn]] void run_shell(const PtyOptions& options, int slave, int report, int out) {
    if (login_tty(slave) != 0) _exit(96);
    int go[2];
    if (pipe(go) != 0) _exit(95);
    const pid_t job = fork();
    if (job == 0) {
        close(go[1]);
        start_job(options, go[0], out);
    }
    close(go[0]);
    if (out >= 0) close(out);
    setpgid(job, job);
    signal(SIGTTOU, SIG_IGN);
    if (!options.background) tcsetpgrp(STDIN_FILENO, job);
    if (write(report, &job, sizeof job) != sizeof job) _exit(94);
    close(report);
    if (write(go[1], "g", 1) != 1) _exit(93);
    int status = 0;
    while (waitpid(job, &status, 0) < 0) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// The job's state letter from /proc: 'T' when stopped.
char state_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close_paren = line.rfind(')');
    return close_paren == std::string::npos || close_paren + 2 >= line.size()
               ? '?'
               : line[close_paren + 2];
}

}  // namespace

PtyRun::PtyRun(const PtyOptions& options) {
    termios cooked = cooked_mode();
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, &cooked, nullptr) != 0) return;
    // The settings as the program will find them, read before it can change them.
    tcgetattr(slave, &before_);
    int report[2];
    int out[2] = {-1, -1};
    if (pipe(report) != 0) return;
    if (options.background && pipe(out) != 0) return;
    shell_ = fork();
    if (shell_ == 0) {
        close(master_);
        close(report[0]);
        if (out[0] >= 0) close(out[0]);
        run_shell(options, slave, report[1], out[1]);
    }
    close(slave);
    close(report[1]);
    if (out[1] >= 0) close(out[1]);
    out_ = options.background ? out[0] : master_;
    if (read(report[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
    close(report[0]);
}

PtyRun::~PtyRun() {
    if (shell_ > 0 && !reaped_) {
        if (job_ > 0) kill(job_, SIGKILL);
        kill(shell_, SIGKILL);
        waitpid(shell_, nullptr, 0);
    }
    if (out_ >= 0 && out_ != master_) close(out_);
    if (master_ >= 0) close(master_);
}

int PtyRun::count(const std::string& marker) const {
    int n = 0;
    for (auto at = output_.find(marker); at != std::string::npos;
         at = output_.find(marker, at + marker.size()))
        ++n;
    return n;
}

bool PtyRun::read_until(const std::string& marker, int times, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (count(marker) < times) {
        if (Clock::now() > end) return false;
        if (!drain(100)) return count(marker) >= times;
    }
    return true;
}

void PtyRun::read_for(int milliseconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end && drain(10)) {
    }
}

int PtyRun::finish(int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (Clock::now() < end) {
        drain(50);
        if (waitpid(shell_, &status, WNOHANG) == shell_) {
            reaped_ = true;
            while (drain(50)) {
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    return -1;
}

bool PtyRun::wait_stopped(bool stopped, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    do {
        drain(20);
        if ((state_of(job_) == 'T') == stopped) return true;
    } while (Clock::now() < end);
    return false;
}

void PtyRun::type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return;
}

void PtyRun::signal(int s) {
    kill(job_, s);
}

bool PtyRun::in_game_mode() const {
    termios now{};
    tcgetattr(master_, &now);
    return (now.c_lflag & (ICANON | ECHO)) == 0;
}

bool PtyRun::settings_restored() const {
    termios now{};
    tcgetattr(master_, &now);
    return now.c_lflag == before_.c_lflag && now.c_iflag == before_.c_iflag &&
           now.c_oflag == before_.c_oflag && now.c_cc[VMIN] == before_.c_cc[VMIN] &&
           now.c_cc[VTIME] == before_.c_cc[VTIME];
}

// Reads what is there; false when the program's side has closed.
bool PtyRun::drain(int timeout_ms) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return true;
    char chunk[4096];
    ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return false;
    output_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace vx::fake
