#include "watch/watch_command.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "driver/check.h"
#include "platform/child_process.h"
#include "platform/console.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "platform/text_file.h"
#include "support/exit_status.h"

namespace vx {

namespace {

constexpr const char* before_heading = "before";
constexpr const char* now_heading = "now";
// How often a run is looked at to see whether it has ended.
constexpr int run_look_ms = 50;
// Changes this close together are one save; a save is taken after at most this long.
constexpr int save_quiet_ms = 150;
constexpr int save_longest_ms = 2000;
// How often a folder that was removed is looked for.
constexpr int folder_look_ms = 100;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A pipe that a signal's thread writes to, so that a wait on descriptors ends with the signal.
class SignalPipe {
  public:
    SignalPipe() {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
    }
    ~SignalPipe() {
        for (const int fd : fds_)
            if (fd >= 0) close(fd);
    }
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;
    int read_end() const { return fds_[0]; }
    void ring() const {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(fds_[1], &byte, 1);
    }

  private:
    int fds_[2];
};

// What a wait ended with.
struct Happening {
    enum Kind { run_ended, saved, folder_lost, quit, signal } kind;
    std::string name;  // the file saved, the folder lost
};

class Watcher {
  public:
    Watcher(const WatchPlan& plan, const WatchIo& io)
        : plan_(plan),
          io_(io),
          here_(std::filesystem::current_path(ignored_)),
          keys_(io.keys),
          signals_([this](int) { wake_.ring(); }) {}

    int run() {
        std::unique_ptr<FileWatch> files;
        std::string previous;
        std::string gone;  // a folder watched that was removed, until it is made again
        for (;;) {
            if (!gone.empty()) {
                const std::optional<Happening> ended = wait_for_folder(gone);
                if (ended) return end(*ended);
            }
            // Watched anew for each run: a configuration saved may name other robots.
            auto watched = std::make_unique<FileWatch>(watched_files(plan_.config_file));
            if (!watched->error().empty()) {
                say("--watch: cannot watch " + watched->error());
                return 1;
            }
            if (!gone.empty()) {
                // What a checkout writes into the folder made again belongs to this run.
                watched->settle(save_quiet_ms, save_longest_ms);
                say(gone + " is there again: the run again, seed " + seed());
                gone.clear();
            }
            // Said once the files are watched: from then on no save is missed.
            if (!files) {
                say("watching " + plan_.config_file +
                    " and its robot files: each save plays the run again with seed " + seed() +
                    " (Q or Ctrl-C ends)");
            }
            files = std::move(watched);
            Happening happened = play(*files, previous);
            if (happened.kind == Happening::run_ended) happened = wait(*files, nullptr);
            if (happened.kind == Happening::saved) {
                say(happened.name + " saved: the run again, seed " + seed());
                continue;
            }
            if (happened.kind == Happening::folder_lost) {
                gone = happened.name;
                say(gone + " was removed or moved away: the run again once it is there again " +
                    "(Q or Ctrl-C ends the watching)");
                continue;
            }
            return end(happened);
        }
    }

  private:
    // One run, to its end or to what ends it first.
    Happening play(FileWatch& files, std::string& previous) {
        io_.own_keys(plan_.report);
        ChildProcess child(plan_.program, plan_.arguments, plan_.report);
        if (!child.started()) {
            say("--watch: cannot start " + plan_.program + ": " + child.error());
            return {Happening::run_ended, {}};
        }
        const Happening happened = wait(files, &child);
        if (happened.kind != Happening::run_ended) {
            child.stop();
            return happened;
        }
        const int status = *child.ended();
        if (plan_.report) {
            // A run that failed says why; the report before stays the one to compare with.
            const bool beside = status == 0 && !previous.empty();
            io_.out << (beside ? compared_reports(previous, child.output(), io_.columns())
                               : child.output());
            io_.out.flush();
            if (status == 0) previous = child.output();
        }
        say("the run ended (exit status " + std::to_string(status) +
            "): save a file to play it again; Q or Ctrl-C ends the watching");
        io_.own_keys(true);
        return happened;
    }

    // Waits for a save, a signal, Q on the keys the watching reads, or the end of `child`.
    Happening wait(FileWatch& files, ChildProcess* child) {
        const bool read_keys = child == nullptr || plan_.report;
        for (;;) {
            std::vector<pollfd> fds{{wake_.read_end(), POLLIN, 0}, {files.descriptor(), POLLIN, 0}};
            const std::size_t keys_at = fds.size();
            if (read_keys && keys_ >= 0) fds.push_back({keys_, POLLIN, 0});
            if (child != nullptr && child->output_descriptor() >= 0)
                fds.push_back({child->output_descriptor(), POLLIN, 0});
            poll(fds.data(), fds.size(), child != nullptr ? run_look_ms : -1);
            if (signals_.received() != 0) return {Happening::signal, {}};
            if (fds[1].revents != 0) {
                const std::vector<std::string> saved = files.take_saves();
                if (!files.lost().empty()) return {Happening::folder_lost, files.lost()};
                if (!saved.empty()) {
                    files.settle(save_quiet_ms, save_longest_ms);
                    return {Happening::saved, saved.front()};
                }
            }
            if (read_keys && keys_ >= 0 && fds[keys_at].revents != 0 && quit_typed())
                return {Happening::quit, {}};
            if (child != nullptr && child->ended()) return {Happening::run_ended, {}};
            if (child != nullptr) child->read_output();
        }
    }

    // Waits until `folder` is there again; what ended the watching first, if anything did.
    std::optional<Happening> wait_for_folder(const std::string& folder) {
        while (!std::filesystem::is_directory(folder, ignored_)) {
            std::vector<pollfd> fds{{wake_.read_end(), POLLIN, 0}};
            if (keys_ >= 0) fds.push_back({keys_, POLLIN, 0});
            poll(fds.data(), fds.size(), folder_look_ms);
            if (signals_.received() != 0) return Happening{Happening::signal, {}};
            if (keys_ >= 0 && fds[1].revents != 0 && quit_typed())
                return Happening{Happening::quit, {}};
        }
        // The working folder may have been the one made again: the runs start in the new one
        // (when it is not there, the run says what it cannot find).
        [[maybe_unused]] const int entered = chdir(here_.c_str());
        return std::nullopt;
    }

    int end(const Happening& happened) {
        say("--watch ended; seed " + seed());
        return happened.kind == Happening::quit ? 0 : signal_status(signals_.received());
    }

    // Reads the keys waiting; true when one of them is Q. At their end they are no longer read.
    bool quit_typed() {
        char typed[64];
        const ssize_t n = read(keys_, typed, sizeof typed);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) keys_ = -1;
        for (ssize_t i = 0; i < n; ++i)
            if (typed[i] == 'q' || typed[i] == 'Q') return true;
        return false;
    }

    std::string seed() const { return std::to_string(plan_.seed); }
    void say(const std::string& text) {
        io_.errors << "varkonix: " << caret_form(text) << '\n';
        io_.errors.flush();
    }

    const WatchPlan& plan_;
    const WatchIo& io_;
    std::error_code ignored_;
    const std::filesystem::path here_;  // the folder the watching was started in
    int keys_;
    SignalPipe wake_;
    StopSignals signals_;
};

}  // namespace

WatchPlan watch_plan(const std::string& program, const WatchRequest& request) {
    const std::vector<std::string>& args = request.arguments;
    WatchPlan plan;
    plan.program = program;
    plan.config_file = request.config_file;
    plan.seed = request.seed;
    plan.report = request.report;
    plan.arguments = {"--seed", std::to_string(plan.seed)};
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--watch") continue;
        // The seed is the one put first.
        if (args[i].starts_with("--seed=")) continue;
        if (args[i] == "--seed" && i + 1 < args.size()) {
            ++i;
            continue;
        }
        if (args[i] == "--") {
            plan.arguments.insert(plan.arguments.end(),
                                  args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        plan.arguments.push_back(args[i]);
    }
    return plan;
}

std::vector<FileWatch::Watched> watched_files(const std::string& config_file) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path config = fs::absolute(config_file, ignored).lexically_normal();
    const fs::path here = fs::current_path(ignored);
    std::map<fs::path, std::vector<std::string>> names;
    names[config.parent_path()].push_back(config.filename().string());
    std::vector<std::string> lines;
    try {
        lines = read_text_lines(config_file);
    } catch (const FileError&) {
        // Until it can be read again only the configuration itself is watched.
    }
    for (const std::string& robot : named_robot_files(lines)) {
        for (const fs::path& folder : {here, config.parent_path()}) {
            const fs::path file = (folder / robot).lexically_normal();
            if (fs::is_directory(file.parent_path(), ignored))
                names[file.parent_path()].push_back(file.filename().string());
        }
    }
    std::vector<FileWatch::Watched> watched;
    for (const auto& [folder, in_folder] : names)
        watched.push_back({folder.string(), in_folder});
    return watched;
}

int run_watch(const WatchPlan& plan, const WatchIo& io) {
    Watcher watcher(plan, io);
    return watcher.run();
}

int run_watch_command(const WatchRequest& request) {
    std::error_code ignored;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    // On a terminal, Q is taken as it is typed while the watching reads the keys.
    std::optional<TerminalGuard> terminal;
    const StreamConsole console(stdout, isatty(STDOUT_FILENO) == 1);
    const WatchIo io{std::cout, std::cerr, STDIN_FILENO,
                     [&terminal](bool own) {
                         if (own && !terminal) terminal.emplace(STDIN_FILENO, STDOUT_FILENO);
                         if (!own) terminal.reset();
                     },
                     [&console] { return console.columns(); }};
    return run_watch(watch_plan(program, request), io);
}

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

namespace {

std::size_t widest(const std::vector<std::string>& lines, std::size_t least) {
    for (const std::string& line : lines)
        least = std::max(least, line.size());
    return least;
}

}  // namespace

std::string compared_reports(const std::string& before, const std::string& now, int columns) {
    const std::vector<std::string> left = lines_of(before);
    const std::vector<std::string> right = lines_of(now);
    const std::size_t beside =
        widest(left, std::string(before_heading).size()) + 3 + widest(right, 0);
    if (columns <= 0 || beside <= static_cast<std::size_t>(columns))
        return side_by_side(before, now);
    std::string text = now + "\nChanged since the run before:\n";
    bool changed = false;
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::string* was = i < left.size() ? &left[i] : nullptr;
        const std::string* is = i < right.size() ? &right[i] : nullptr;
        if (was != nullptr && is != nullptr && *was == *is) continue;
        changed = true;
        if (was != nullptr) text += "- " + *was + "\n";
        if (is != nullptr) text += "+ " + *is + "\n";
    }
    if (!changed) text += "nothing\n";
    return text;
}

}  // namespace vx
