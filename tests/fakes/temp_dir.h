#pragma once

#include <string>
#include <string_view>

namespace vx::fake {

// A fresh directory under /tmp, removed with everything in it at the end of the test.
class TempDir {
  public:
    // A pattern for mkdtemp, ending in six X.
    static constexpr const char* default_pattern = "/tmp/varkonix-test-XXXXXX";
    // Short enough that a file in it can be named within a robot's 20 characters.
    static constexpr const char* short_pattern = "/tmp/vxXXXXXX";

    explicit TempDir(const char* pattern = default_pattern);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes `bytes` to the file `name` inside the directory and returns its full path.
    std::string write(std::string_view name, std::string_view bytes) const;

  private:
    std::string path_;
};

// Runs a shell command line and captures its standard output and exit status.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult run_command(const std::string& command);
// Runs a shell command line as run_command does, with files limited to `file_size` bytes
// (setrlimit(RLIMIT_FSIZE)) and SIGXFSZ at its default, so that only a program that lets such a
// write fail instead of dying can report it.
CommandResult run_command_with_file_limit(const std::string& command, long file_size);

// Starts the shell command line `command` in the background, its standard output to /dev/null
// and its standard error to the file `errors`, sends it SIGTERM once the file `watched` holds
// `lines` lines (or it ended first), and returns its exit status.
int run_until_lines_then_sigterm(const std::string& command, const std::string& watched, int lines,
                                 const std::string& errors);

// The whole content of the file at `path`; empty when it cannot be read.
std::string file_text(const std::string& path);

}  // namespace vx::fake
