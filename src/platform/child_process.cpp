#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace vx {

namespace {

int exit_status(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return 1;
}

// How long a program asked to end may take before it is killed.
constexpr auto stop_grace = std::chrono::seconds(5);

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           bool capture) {
    int pipe_fds[2] = {-1, -1};
    if (capture && pipe2(pipe_fds, O_CLOEXEC) != 0) {
        error_ = std::strerror(errno);
        return;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture) posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const int failure =
        posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        pid_ = -1;
        error_ = std::strerror(failure);
    }
    if (capture) {
        close(pipe_fds[1]);
        out_ = pipe_fds[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
}

ChildProcess::~ChildProcess() {
    if (started() && !status_) stop();
    if (out_ >= 0) close(out_);
}

std::optional<int> ChildProcess::ended() {
    if (status_ || !started()) return status_;
    int wait_status = 0;
    if (waitpid(pid_, &wait_status, WNOHANG) == pid_) {
        read_output();
        status_ = exit_status(wait_status);
    }
    return status_;
}

int ChildProcess::stop() {
    if (!started()) return 127;
    if (ended()) return *status_;
    kill(pid_, SIGTERM);
    const auto give_up = std::chrono::steady_clock::now() + stop_grace;
    while (!ended()) {
        if (std::chrono::steady_clock::now() > give_up) {
            kill(pid_, SIGKILL);
            int wait_status = 0;
            while (waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
            }
            status_ = exit_status(wait_status);
            break;
        }
        // What it writes while it ends must not fill the pipe and hold it up.
        read_output();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return *status_;
}

void ChildProcess::read_output() {
    if (out_ < 0) return;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = read(out_, buffer.data(), buffer.size());
        if (n > 0) {
            output_.append(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

}  // namespace vx
