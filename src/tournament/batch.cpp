#include "tournament/batch.h"

#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>

#include "driver/options.h"
#include "driver/run_files.h"
#include "driver/startup.h"
#include "driver/trace_option.h"
#include "exec/trace.h"
#include "platform/run_end.h"
#include "platform/text_file.h"
#include "support/fatal.h"
#include "support/io_failure.h"
#include "tournament/progress.h"
#include "tournament/results_file.h"
#include "tournament/roster.h"
#include "tournament/runner.h"
#include "tournament/silent.h"
#include "tournament/statistics.h"

namespace vx {

namespace {

constexpr int write_failure_status = 1;

// A stream the batch writes besides its report: the file named, opened before any match is
// played so that a bad name costs nothing; `for_dash` for the name "-" where there is one;
// `without_name` when none is given.
class OutputTarget {
  public:
    OutputTarget(const std::optional<std::string>& name, std::ostream* without_name,
                 std::ostream* for_dash = nullptr)
        : out_(without_name) {
        if (!name) return;
        if (for_dash != nullptr && *name == "-") {
            out_ = for_dash;
            return;
        }
        file_ = std::make_unique<std::ofstream>(*name, std::ios::trunc);
        if (!*file_) throw std::system_error(errno, std::generic_category(), *name);
        out_ = file_.get();
    }
    std::ostream* stream() const { return out_; }

  private:
    std::unique_ptr<std::ofstream> file_;
    std::ostream* out_;
};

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
        RunPlan plan;
        plan.matches = matches;
        plan.shard = options.shard;
        plan.jobs = options.jobs;
        plan.observer = observer;
        // The workers make the results lines: on short matches that is most of the work.
        const PrepareRecord line_of = writer ? PrepareRecord(match_line) : nullptr;
        play_in_parallel(battle, options.seed, plan, line_of,
                         [&](const MatchRecord& record, const std::string& line) {
                             tally.add(record);
                             if (writer) writer->match(line);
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
    try {
        if (options.config_file.empty()) fatal_error(output.console, FatalCode::no_config_file);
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
        return play_batch(options, output, battle, &trace);
    } catch (const FatalError& error) {
        write_fatal_report(output.console, fatal_message(error.code(), error.text()));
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
