#include "batch/batch.h"

#include <optional>
#include <sstream>
#include <system_error>

#include "batch/run_page.h"
#include "batch/statistics.h"
#include "driver/run_files.h"
#include "driver/startup.h"
#include "driver/trace_option.h"
#include "exec/trace.h"
#include "series/output_target.h"
#include "series/report_page_file.h"
#include "series/results_file.h"
#include "series/results_output.h"
#include "series/resume.h"
#include "series/roster.h"
#include "series/run_failures.h"
#include "series/runner.h"
#include "series/silent.h"
#include "series/stop_report.h"
#include "series/stoppable_play.h"
#include "support/exit_status.h"
#include "support/fatal.h"

namespace vx {

namespace {

std::vector<NamedOutput> named_outputs(const BatchOptions& options) {
    std::vector<NamedOutput> outputs;
    if (options.results) outputs.push_back({"--results", *options.results, true});
    if (options.trace_file) outputs.push_back({"--trace-file", *options.trace_file});
    if (options.report_html) outputs.push_back({"--report-html", *options.report_html});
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
        const std::optional<KeptResults> k = kept_results(
            *options.results, header, [&tally](const MatchRecord& r) { tally.add(r); },
            output.errors);
        if (!k) return failure_status;
        kept = *k;
    }
    ReportPageFile page(options.report_html, output.console);
    if (!page.open(output.errors)) return failure_status;
    ResultsOutput results(options.results, output.results_out, header, kept.bytes);
    ResultsWriter* const writer = results.writer();
    RunPlan plan;
    plan.matches = matches;
    plan.shard = options.shard;
    plan.jobs = options.jobs;
    plan.observer = observer;
    plan.done = kept.matches;
    // The workers make the results lines: on short matches that is most of the work.
    const PrepareRecord line_of =
        writer != nullptr ? PrepareRecord([](const MatchRecord& r) { return match_line(r); })
                          : nullptr;
    const int signal =
        play_until_signal(battle, options.seed, plan, total, output.progress, line_of,
                          [&](const MatchRecord& record, const std::string& line) {
                              tally.add(record);
                              if (writer) writer->match(line);
                              return true;
                          });
    if (signal != 0) {
        results.flush();
        report_stop(output.errors, {options.seed, options.results, options.arguments}, signal,
                    tally.matches, total);
        return signal_status(signal);
    }
    if (writer) writer->end(tally.matches);
    if (const int error = results.error())
        throw std::system_error(error, std::generic_category(), *options.results);
    write_report(page.console(), header, tally);
    if (page.wanted() &&
        !page.write(run_report_page(header, tally, page.report_text()), output.errors))
        return failure_status;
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
    const auto play = [&]() -> int {
        // The message is written once, by the report of the failure.
        if (options.config_file.empty()) fatal_error(battle.console, FatalCode::no_config_file);
        load_batch_battle(battle, options.config_file);
        battle.max_ticks = options.max_ticks;
        std::vector<int> traced;
        std::optional<std::string> usage = traced_robots(battle, options.trace, traced);
        if (!usage) usage = output_clash(battle, named_outputs(options));
        if (usage) throw UsageError(*usage);
        if (traced.empty()) return play_batch(options, output, battle, nullptr);
        const OutputTarget target(options.trace_file, &output.errors);
        StatementTrace trace(*target.stream());
        for (const int r : traced)
            trace.follow(r);
        trace.limit_ticks(options.trace_first, options.trace_last);
        trace.number_matches(options.matches.value_or(battle.settings.match_count) > 1);
        // Nobody reads a batch's trace as it goes: it is written in blocks.
        trace.write_in_blocks();
        const int status = play_batch(options, output, battle, &trace);
        trace.finish();
        if (const int error = target.error())
            throw std::system_error(error, std::generic_category(), *options.trace_file);
        return status;
    };
    return run_reporting_failures(output, play, &diagnostics);
}

}  // namespace vx
