#include "series/stop_report.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "platform/console.h"

namespace vx {

namespace {

bool control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

// A word holding control characters, quoted so that the shell makes them from escapes
// ($'a\x1bb'): the line shown sends nothing to the terminal and stays one line.
std::string escaped_shell_word(const std::string& text) {
    std::string word = "$'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            word += '\\';
            word += c;
        } else if (control(c)) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
            word += escape;
        } else {
            word += c;
        }
    }
    return word + "'";
}

// `text` as one word of a shell's command line.
std::string shell_word(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_-+=./,:@%") == std::string::npos;
    if (plain) return text;
    if (std::any_of(text.begin(), text.end(), control)) return escaped_shell_word(text);
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

bool given(const std::vector<std::string>& arguments, const std::string& option) {
    for (const std::string& a : arguments) {
        if (a == "--") return false;
        if (a == option || a.starts_with(option + "=")) return true;
    }
    return false;
}

// The command that goes on with this run: the one given, with the seed the run was played with
// when it was taken from the clock, and --resume.
std::string resume_command(const StoppedRun& run) {
    std::string command = shell_word(run.program);
    if (!given(run.arguments, "--seed")) command += " --seed " + std::to_string(run.seed);
    if (!given(run.arguments, "--resume")) command += " --resume";
    for (const std::string& a : run.arguments)
        command += " " + shell_word(a);
    return command;
}

std::string signal_name(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace

void report_stop(std::ostream& errors, const StoppedRun& run, int signal, std::uint64_t played,
                 std::uint64_t total) {
    errors << "varkonix: stopped by " << signal_name(signal) << " after " << played << " of "
           << total << " matches";
    if (!run.kept_in.empty() && !run.results) {
        errors << ", each stored in " << run.kept_in << '\n';
    } else if (!run.results) {
        errors << "; nothing was kept (no --results FILE)\n";
    } else if (*run.results == "-") {
        errors << ", written on standard output\n";
    } else {
        errors << ", kept in " << caret_form(*run.results)
               << "\nvarkonix: to go on: " << resume_command(run) << '\n';
    }
}

void report_resumed(std::ostream& errors, const std::string& results, std::uint64_t kept,
                    std::uint64_t done) {
    const auto matches = [](std::uint64_t n) {
        return std::to_string(n) + (n == 1 ? " match" : " matches");
    };
    errors << "varkonix: --resume: " << matches(kept) << " kept in " << results << ", "
           << (done - kept) << " played\n";
}

}  // namespace vx
