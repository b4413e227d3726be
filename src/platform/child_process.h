#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vx {

// Another program run beside this one: started with its arguments, ended when asked, its exit
// status known. With `capture`, its standard output comes to this program through a pipe;
// otherwise it shares this program's standard input, output and error (and terminal).
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args, bool capture);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit status once it has ended (128 + n after signal n); none while it runs.
    std::optional<int> ended();
    // Asks it to end (SIGTERM) and waits until it has; returns its exit status.
    int stop();
    // Reads what it has written so far without waiting; true while more may come.
    bool read_output();
    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::optional<int> status_;
    std::string output_;
};

}  // namespace vx
