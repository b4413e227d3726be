#include "fakes/temp_dir.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace vx::fake {

TempDir::TempDir(const char* name_pattern) {
    std::string pattern = name_pattern;
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
    std::string full = path_ + "/" + std::string(name);
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

CommandResult run_command(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> chunk{};
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        result.output.append(chunk.data(), n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

CommandResult run_command_with_file_limit(const std::string& command, long file_size) {
    CommandResult result;
    int out[2];
    if (pipe(out) != 0) return result;
    const pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        close(out[1]);
        const rlimit limit{static_cast<rlim_t>(file_size), static_cast<rlim_t>(file_size)};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_DFL);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::array<char, 4096> chunk{};
    ssize_t n;
    while ((n = read(out[0], chunk.data(), chunk.size())) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) result.output.append(chunk.data(), static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

int run_until_lines_then_sigterm(const std::string& command, const std::string& watched, int lines,
                                 const std::string& errors) {
    const CommandResult r = run_command(
        "{ " + command + " >/dev/null 2>'" + errors + "' & p=$!; while kill -0 $p 2>/dev/null && " +
        "[ \"$(wc -l <'" + watched + "' 2>/dev/null || echo 0)\" -lt " + std::to_string(lines) +
        " ]; do sleep 0.005; done; kill -TERM $p; wait $p; echo $?; }");
    return std::stoi(r.output);
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vx::fake
