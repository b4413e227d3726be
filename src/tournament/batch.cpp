#include "tournament/batch.h"

#include <memory>
#include <sstream>
#include <system_error>

#include "driver/options.h"
#include "driver/run_files.h"
#include "driver/startup.h"
#include "driver/trace_option.h"
#include "exec/trace.h"
#include "platform/line_file.h"
#include "platform/run_end.h"
#include "platform/text_file.h"
#include "support/fatal.h"
#include "support/io_failure.h"
#include "tournament/output_target.h"
#include "tournament/progress.h"
#include "tournament/results_file.h"
#include "tournament/roster.h"
#include "tournament/runner.h"
#include "tournament/silent.h"
#include "tournament/statistics.h"

namespace vx {

namespace {

constexpr int write_failure_status = 1;

std::vector<NamedOutput> named_outputs(const BatchOptions& options) {
    std::vector<NamedOutput> outputs;
    if (options.results) outputs.push_back({"--results", *options.results, true});
    if (options.trace_file) outputs.push_back({"--trace-file", *options.trace_file});
    return outputs;
}

int play_batch(const BatchOptions& options, const BatchOutput& output, Game& battle,
               MatchObserver* observer) {
    const std::uint64_t matches = options.matches.value_or(battle.settings.match_count);
    const RunHeader header = run_header(battle, options.seed, matches, options.shard);
    const OutputTarget target(options.results, nullptr, &output.results_out);
    std::optional<ResultsWriter> writer;
    if (target.stream() != nullptr) writer.emplace(*target.stream(), *options.results);
    if (writer) writer->header(header);
    Tally tally;
    {
        ProgressLine progress(output.progress, options.shard.size(matches),
                              ProgressLine::steady_clock());
        play_in_parallel(battle, options.seed, {matches, options.shard, options.jobs, observer, {}},
                         [&](const MatchRecord& record) {
                             tally.add(record);
                             if (writer) writer->match(record);
                             progress.update(tally.matches);
                         });
    }
    if (writer) writer->end(tally.matches);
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
        load_battle(battle, options.config_file);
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
