#include "league/compare.h"

#include <algorithm>

#include "driver/run_files.h"
#include "league/battle_run.h"
#include "league/pool.h"
#include "platform/console.h"
#include "tournament/report_table.h"
#include "tournament/results_file.h"
#include "tournament/results_output.h"
#include "tournament/resume.h"
#include "tournament/roster.h"
#include "tournament/stop_report.h"
#include "tournament/stoppable_play.h"

namespace vx {

namespace {

constexpr int resume_failure_status = 1;

CompareHeading heading_of(const RunHeader& header) {
    CompareHeading h{*header.compare,
                     header.robots.at(old_entrant).name,
                     header.robots.at(new_entrant).name,
                     {},
                     header.seed};
    for (std::size_t r = first_opponent; r < header.robots.size(); ++r)
        h.opponents.push_back(header.robots[r].name);
    return h;
}

// A match read back from a results file must have the field the design gives it.
void check_field(const CompareDesign& design, const MatchRecord& record, const std::string& file) {
    if (with_entrants(design, record) == record) return;
    throw ResultsError(file, 0,
                       "match " + std::to_string(record.number) +
                           " has a field that the comparison's seed does not give");
}

int play_comparison(const CompareOptions& options, const BatchOutput& output, const Game& battle) {
    std::vector<PoolRobot> pool{compile_robot_file(options.old_file, &output.errors),
                                compile_robot_file(options.new_file, &output.errors)};
    for (PoolRobot& robot : load_pool(battle, options.pool, output.errors)) {
        if (robot.hash == pool[old_entrant].hash || robot.hash == pool[new_entrant].hash) {
            output.errors << "varkonix: " << caret_form(robot.file)
                          << " is OLD or NEW itself: not an opponent\n";
            continue;
        }
        pool.push_back(std::move(robot));
    }
    const int m = static_cast<int>(pool.size()) - first_opponent;
    if (m == 0)
        throw PoolError("--compare needs an opponent: the configuration and --pool give none");
    const int field = options.field.value_or(std::min(max_robots, m + 1));
    if (field > m + 1) {
        throw PoolError("--field " + std::to_string(field) + " is more than the " +
                        std::to_string(m) + " opponents and the robot compared");
    }
    const ComparePlan compare_plan{field,          options.melees,   options.duels,
                                   options.margin, options.old_file, options.new_file};
    CompareHeading heading{
        compare_plan, pool[old_entrant].robot.name, pool[new_entrant].robot.name, {}, options.seed};
    for (std::size_t r = first_opponent; r < pool.size(); ++r)
        heading.opponents.push_back(pool[r].robot.name);
    Comparison c(heading);
    const CompareDesign& design = c.design();
    const std::uint64_t per_round = design.matches_per_round();
    // The sequence looks at whole rounds: a part of one could not count.
    const std::uint64_t most_rounds = options.max_matches / per_round;
    if (most_rounds == 0) {
        throw PoolError("--max-matches " + std::to_string(options.max_matches) +
                        " is less than one round of this comparison (" + std::to_string(per_round) +
                        " matches: OLD and NEW against every opponent in each format)");
    }
    if (options.shard.count > 1 && !options.results)
        throw PoolError("--shard: a comparison's shard keeps its matches only in --results FILE");
    if (options.results) {
        std::vector<std::string> files;
        for (const PoolRobot& robot : pool)
            files.push_back(robot.file);
        const std::vector<NamedOutput> outputs{{"--results", *options.results, true}};
        if (const auto clash = output_clash(battle, outputs, files)) throw PoolError(*clash);
    }
    RunHeader header = run_header(battle, options.seed, most_rounds * per_round, options.shard);
    header.robots.clear();
    for (const PoolRobot& robot : pool)
        header.robots.push_back({robot.robot.name, robot.hash});
    header.compare = compare_plan;
    // One run stops at its verdict; a shard cannot know what the others saw, and plays on.
    const bool whole = options.shard.count == 1;
    const std::uint64_t total = options.shard.size(header.matches);
    KeptResults kept;
    if (options.resume) {
        const auto k = kept_results(
            *options.results, header,
            [&](const MatchRecord& r) {
                check_field(design, r, *options.results);
                if (!whole) return;
                if (c.decided()) {
                    throw ResultsError(*options.results, 0,
                                       "match " + std::to_string(r.number) +
                                           " comes after the verdict was reached");
                }
                c.take(r);
            },
            output.errors);
        if (!k) return resume_failure_status;
        kept = *k;
    }
    ResultsOutput results(options.results, output.results_out, header, kept.bytes);
    ResultsWriter* const writer = results.writer();
    RunPlan plan{header.matches, options.shard, options.jobs, nullptr, {}, kept.matches, {}};
    plan.arrange = [&](Game& game, std::uint64_t number) {
        const std::uint64_t pair = pair_of(number);
        const Slot slot = design.slot(pair);
        const PoolRobot& me = pool[played_by_new(number) ? new_entrant : old_entrant];
        game.robot_count = static_cast<std::int16_t>(slot.count);
        for (int s = 0; s < slot.count; ++s) {
            const int who = slot.seats[static_cast<std::size_t>(s)];
            game.robot(s + 1) =
                who < 0 ? me.robot : pool[static_cast<std::size_t>(first_opponent + who)].robot;
        }
        return pair + 1;  // both matches of a pair on the same stream
    };
    const PrepareRecord line_of = writer != nullptr
                                      ? PrepareRecord([&design](const MatchRecord& r) {
                                            return match_line(with_entrants(design, r), true);
                                        })
                                      : nullptr;
    std::uint64_t done = kept.matches;
    if (!whole || !c.decided()) {
        const int signal =
            play_until_signal(battle, options.seed, plan, total, output.progress, line_of,
                              [&](const MatchRecord& record, const std::string& line) {
                                  if (writer) writer->match(line);
                                  ++done;
                                  return !whole || c.take(record);
                              });
        if (signal != 0) {
            results.flush();
            report_stop(output.errors, {options.seed, options.results, options.arguments}, signal,
                        done, total);
            return 128 + signal;
        }
    }
    if (writer) writer->end(done);
    if (const int error = results.error())
        throw std::system_error(error, std::generic_category(), *options.results);
    if (!whole) {
        output.console.line_end();
        write_line(output.console, plain_color,
                   "Shard " + options.shard.text() + " of the comparison: " + std::to_string(done) +
                       " matches in " + *options.results +
                       "; --merge the results of every shard for the verdict.");
        output.console.line_end();
        return 0;
    }
    c.write(output.console);
    return 0;
}

}  // namespace

int run_compare(const CompareOptions& options, const BatchOutput& output) {
    return run_on_battle(
        options.config_file, options.seed, options.max_ticks, output,
        [&](const Game& battle) { return play_comparison(options, output, battle); });
}

Comparison merged_comparison(const RunHeader& header, std::vector<MatchRecord> records,
                             const std::string& file) {
    Comparison c(heading_of(header));
    std::sort(records.begin(), records.end(),
              [](const MatchRecord& a, const MatchRecord& b) { return a.number < b.number; });
    std::uint64_t expected = 1;
    for (const MatchRecord& record : records) {
        if (record.number != expected) break;
        check_field(c.design(), record, file);
        ++expected;
        if (!c.take(record)) return c;
    }
    if (expected <= header.matches) {
        throw ResultsError(file, 0,
                           "match " + std::to_string(expected) +
                               ", needed before the verdict, is in none of the files");
    }
    return c;
}

}  // namespace vx
