#include "tournament/batch.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stop_token>
#include <system_error>

#include "driver/options.h"
#include "driver/run_files.h"
#include "driver/startup.h"
#include "driver/trace_option.h"
#include "exec/trace.h"
#include "platform/gzip_stream.h"
#include "platform/line_file.h"
#include "platform/run_end.h"
#include "platform/stop_signals.h"
#include "platform/text_file.h"
#include "support/fatal.h"
#include "support/io_failure.h"
#include "tournament/output_target.h"
#include "tournament/progress.h"
#include "tournament/results_file.h"
#include "tournament/resume.h"
#include "tournament/roster.h"
#include "tournament/runner.h"
#include "tournament/silent.h"
#include "tournament/statistics.h"

namespace vx {

namespace {

constexpr int write_failure_status = 1;
constexpr int resume_failure_status = 1;

// Reads into `tally` what the results file of an interrupted run keeps. None after reporting
// on `errors` why the run cannot go on with it; the file is then left as it is.
std::optional<KeptResults> kept_results(const std::string& file, const RunHeader& header,
                                        Tally& tally, std::ostream& errors) {
    if (gzip_name(file)) {
        errors << "varkonix: cannot go on with " << file
               << ": a compressed file is not continued\n";
        return std::nullopt;
    }
    struct stat status;
    if (stat(file.c_str(), &status) != 0) {
        // Nothing was written yet: the run starts afresh.
        if (errno == ENOENT) return KeptResults{};
        errors << "varkonix: cannot read " << file << ": " << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!S_ISREG(status.st_mode) || !in) {
        errors << "varkonix: cannot go on with " << file << ": "
               << (S_ISREG(status.st_mode) ? std::strerror(errno) : "not a regular file") << '\n';
        return std::nullopt;
    }
    try {
        return read_kept_results(in, file, header,
                                 [&tally](const MatchRecord& r) { tally.add(r); });
    } catch (const ResultsError& e) {
        errors << "varkonix: " << e.what() << "; --resume leaves the file as it is\n";
        return std::nullopt;
    }
}

// `text` as one word of a shell's command line.
std::string shell_word(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_-+=./,:@%") == std::string::npos;
    if (plain) return text;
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
std::string resume_command(const BatchOptions& options) {
    std::string command = "varkonix";
    if (!given(options.arguments, "--seed")) command += " --seed " + std::to_string(options.seed);
    if (!given(options.arguments, "--resume")) command += " --resume";
    for (const std::string& a : options.arguments)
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

// What a stopped run kept, and how to go on with it.
void report_stop(std::ostream& errors, const BatchOptions& options, int signal,
                 std::uint64_t played, std::uint64_t total) {
    errors << "varkonix: stopped by " << signal_name(signal) << " after " << played << " of "
           << total << " matches";
    if (!options.results) {
        errors << "; nothing was kept (no --results FILE)\n";
    } else if (*options.results == "-") {
        errors << ", written on standard output\n";
    } else {
        errors << ", kept in " << *options.results
               << "\nvarkonix: to go on: " << resume_command(options) << '\n';
    }
}

std::vector<NamedOutput> named_outputs(const BatchOptions& options) {
    std::vector<NamedOutput> outputs;
    if (options.results) outputs.push_back({"--results", *options.results, true});
    if (options.trace_file) outputs.push_back({"--trace-file", *options.trace_file});
    return outputs;
}

int play_batch(const BatchOptions& options, const BatchOutput& output, Game& battle,
               MatchObserver* observer) {
    const std::uint64_t matches = options.matches.value_or(battle.settings.match_count);
    const std::uint64_t total = options.shard.size(matches);
    const RunHeader header = run_header(battle, options.seed, matches, options.shard);
    Tally tally;
    KeptResults kept;
    if (options.resume) {
        const std::optional<KeptResults> k =
            kept_results(*options.results, header, tally, output.errors);
        if (!k) return resume_failure_status;
        kept = *k;
    }
    const OutputTarget target(options.results, nullptr, &output.results_out,
                              OutputTarget::Compression::by_name, kept.bytes);
    std::optional<ResultsWriter> writer;
    if (target.stream() != nullptr) writer.emplace(*target.stream(), *options.results);
    if (writer && kept.bytes == 0) writer->header(header);
    {
        std::stop_source stopping;
        const StopSignals signals([&stopping](int) { stopping.request_stop(); });
        ProgressLine progress(output.progress, total, ProgressLine::steady_clock(), kept.matches);
        RunPlan plan;
        plan.matches = matches;
        plan.shard = options.shard;
        plan.jobs = options.jobs;
        plan.observer = observer;
        plan.done = kept.matches;
        plan.stop = stopping.get_token();
        // The workers make the results lines: on short matches that is most of the work.
        const PrepareRecord line_of =
            writer ? PrepareRecord([](const MatchRecord& r) { return match_line(r); }) : nullptr;
        play_in_parallel(battle, options.seed, plan, line_of,
                         [&](const MatchRecord& record, const std::string& line) {
                             tally.add(record);
                             if (writer) writer->match(line);
                             progress.update(tally.matches);
                         });
        // A signal that came once every match was played stops nothing.
        if (signals.received() != 0 && tally.matches < total) {
            progress.finish();
            report_stop(output.errors, options, signals.received(), tally.matches, total);
            return 128 + signals.received();
        }
    }
    if (writer) writer->end(tally.matches);
    if (const int error = target.error())
        throw std::system_error(error, std::generic_category(), *options.results);
    write_report(output.console, header, tally);
    return 0;
}

}  // namespace

int run_batch(const BatchOptions& options, const BatchOutput& output) {
    print_banner(output.console);
    SilentServices services(options.seed);
    Game battle(services.services());
    // Where a robot's compile error lies, said after the game's own message as a run says it.
    std::ostringstream diagnostics;
    battle.diagnostics = &diagnostics;
    try {
        // The message is written once, by the report below.
        if (options.config_file.empty()) fatal_error(battle.console, FatalCode::no_config_file);
        load_batch_battle(battle, options.config_file);
        battle.max_ticks = options.max_ticks;
        std::vector<int> traced;
        std::optional<std::string> usage = traced_robots(battle, options.trace, traced);
        if (!usage) usage = output_clash(battle, named_outputs(options));
        if (usage) {
            output.console.flush();
            report_usage_error(output.errors, *usage);
            return usage_error_status;
        }
        if (traced.empty()) return play_batch(options, output, battle, nullptr);
        const OutputTarget target(options.trace_file, &output.errors);
        StatementTrace trace(*target.stream());
        for (const int r : traced)
            trace.follow(r);
        trace.limit_ticks(options.trace_first, options.trace_last);
        trace.number_matches(options.matches.value_or(battle.settings.match_count) > 1);
        const int status = play_batch(options, output, battle, &trace);
        if (const int error = target.error()) {
            report_unwritable(output.errors, *options.trace_file, error);
            return write_failure_status;
        }
        return status;
    } catch (const FatalError& error) {
        write_fatal_report(output.console, fatal_message(error.code(), error.text()));
        output.errors << diagnostics.str();
        return error.status();
    } catch (const RunEnd& end) {
        output.console.flush();
        return end.status();
    } catch (const FileError& failure) {
        output.console.flush();
        return report_unreadable(output.errors, failure);
    } catch (const std::system_error& failure) {
        output.console.flush();
        output.errors << "varkonix: cannot write " << failure.what() << '\n';
        return write_failure_status;
    }
}

}  // namespace vx
