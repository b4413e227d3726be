#include "rerun/watch_command.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/child_process.h"
#include "platform/file_watch.h"

namespace vx {

namespace {

// How long the watcher sleeps between looks at the run and the files.
constexpr int look_ms = 100;
constexpr const char* before_heading = "before";
constexpr const char* now_heading = "now";

volatile sig_atomic_t ending_signal = 0;

extern "C" void on_ending_signal(int s) {
    ending_signal = s;
}

// Without SA_RESTART: a signal ends the wait at once.
void catch_ending_signals() {
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The run's arguments: these without --watch, with the seed the first run drew, so that every
// run plays the same matches.
std::vector<std::string> run_arguments(const std::vector<std::string>& args,
                                       const RunOptions& options) {
    std::vector<std::string> run{"--seed", std::to_string(options.seed.value_or(0))};
    bool dropped = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--watch" && !dropped) {
            dropped = true;
            continue;
        }
        // A seed given on the command line is the one put first.
        if (args[i].starts_with("--seed=")) continue;
        if (args[i] == "--seed" && i + 1 < args.size()) {
            ++i;
            continue;
        }
        if (args[i] == "--") {
            run.insert(run.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        run.push_back(args[i]);
    }
    return run;
}

std::vector<FileWatch::Watched> files_to_watch(const std::string& config) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path config_path = fs::absolute(config, ignored).lexically_normal();
    const fs::path here = fs::current_path(ignored);
    std::vector<FileWatch::Watched> watched{
        {config_path.parent_path().string(), {config_path.filename().string(), "*.VX"}}};
    if (fs::path(here).lexically_normal() != config_path.parent_path()) {
        watched.push_back({here.string(), {"*.VX"}});
    }
    return watched;
}

}  // namespace

std::string side_by_side(const std::string& before, const std::string& now) {
    const std::vector<std::string> left = lines_of(before);
    const std::vector<std::string> right = lines_of(now);
    std::size_t width = std::string(before_heading).size();
    for (const std::string& line : left)
        width = std::max(width, line.size());
    std::string text;
    auto row = [&](const std::string& a, const std::string& b) {
        text += a + std::string(width - a.size(), ' ') + " | " + b;
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        text += '\n';
    };
    row(before_heading, now_heading);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i)
        row(i < left.size() ? left[i] : "", i < right.size() ? right[i] : "");
    return text;
}

int run_watch_command(const std::vector<std::string>& args, const RunOptions& options,
                      std::ostream& out, std::ostream& errors) {
    const std::string config = options.config_file.value_or("");
    FileWatch watch(files_to_watch(config));
    if (!watch.ok()) {
        errors << "varkonix: --watch: cannot watch the files: " << watch.error() << '\n';
        return 1;
    }
    catch_ending_signals();
    std::error_code ignored;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    const std::vector<std::string> run = run_arguments(args, options);
    const std::string seed = std::to_string(options.seed.value_or(0));
    errors << "varkonix: watching " << config
           << " and the robot files; each save plays the run again with seed " << seed
           << " (Ctrl-C ends)\n";
    errors.flush();
    std::string previous;
    for (;;) {
        ChildProcess child(program, run, options.batch);
        std::string saved;
        std::optional<int> status;
        while (ending_signal == 0) {
            child.read_output();
            if ((status = child.ended())) break;
            saved = watch.wait_for_save(look_ms);
            if (!saved.empty()) break;
        }
        if (ending_signal != 0) {
            child.stop();
            return 128 + ending_signal;
        }
        if (!saved.empty()) child.stop();
        if (status && options.batch) {
            out << (previous.empty() ? child.output() : side_by_side(previous, child.output()));
            out.flush();
            previous = child.output();
        }
        if (status) {
            errors << "varkonix: the run ended (exit status " << *status
                   << "); waiting for a file to be saved\n";
            errors.flush();
        }
        while (saved.empty() && ending_signal == 0)
            saved = watch.wait_for_save(look_ms);
        if (ending_signal != 0) return 128 + ending_signal;
        errors << "varkonix: " << saved << " saved: the run again, seed " << seed << '\n';
        errors.flush();
    }
}

}  // namespace vx
