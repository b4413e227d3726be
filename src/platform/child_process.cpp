#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vx {

namespace {

int exit_status(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return 1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           bool capture) {
    int pipe_fds[2] = {-1, -1};
    if (capture && pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        if (capture) dup2(pipe_fds[1], STDOUT_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (capture) {
        close(pipe_fds[1]);
        out_ = pipe_fds[0];
        if (pid_ < 0) {
            close(out_);
            out_ = -1;
        } else {
            fcntl(out_, F_SETFL, O_NONBLOCK);
        }
    }
}

ChildProcess::~ChildProcess() {
    if (started() && !status_) stop();
    if (out_ >= 0) close(out_);
}

std::optional<int> ChildProcess::ended() {
    if (status_ || !started()) return status_;
    int wait_status = 0;
    const pid_t done = waitpid(pid_, &wait_status, WNOHANG);
    if (done == pid_) {
        read_output();
        status_ = exit_status(wait_status);
    }
    return status_;
}

int ChildProcess::stop() {
    if (!started()) return 127;
    if (status_) return *status_;
    kill(pid_, SIGTERM);
    int wait_status = 0;
    while (waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
    }
    read_output();
    status_ = exit_status(wait_status);
    return *status_;
}

bool ChildProcess::read_output() {
    if (out_ < 0) return false;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = read(out_, buffer.data(), buffer.size());
        if (n > 0) {
            output_.append(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        return false;
    }
}

}  // namespace vx
