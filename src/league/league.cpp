#include "league/league.h"

#include <algorithm>
#include <fstream>

#include "driver/options.h"
#include "driver/run_files.h"
#include "driver/startup.h"
#include "league/battle_run.h"
#include "league/compare.h"
#include "league/design.h"
#include "league/league_page.h"
#include "league/league_report.h"
#include "league/pool.h"
#include "league/standings.h"
#include "platform/console.h"
#include "support/io_failure.h"
#include "tournament/merge.h"
#include "tournament/report_page_file.h"
#include "tournament/report_table.h"
#include "tournament/results_file.h"
#include "tournament/results_output.h"
#include "tournament/resume.h"
#include "tournament/roster.h"
#include "tournament/runner.h"
#include "tournament/stop_report.h"
#include "tournament/stoppable_play.h"

namespace vx {

namespace {

constexpr int merge_failure_status = 1;
constexpr int resume_failure_status = 1;

RunHeader league_header(const Game& battle, const std::vector<PoolRobot>& pool,
                        const LeagueOptions& options, const LeagueDesign& design) {
    RunHeader header = run_header(battle, options.seed, design.matches(), options.shard);
    header.robots.clear();
    for (const PoolRobot& robot : pool)
        header.robots.push_back({robot.robot.name, robot.hash});
    header.league = LeaguePlan{design.field_size(), design.melee_rounds(), design.duel_rounds()};
    return header;
}

LeagueHeading heading_of(const RunHeader& header) {
    LeagueHeading heading{{},
                          header.seed,
                          header.max_ticks,
                          header.league->field,
                          header.league->melee_rounds,
                          header.league->duel_rounds};
    for (const RobotEntry& robot : header.robots)
        heading.names.push_back(robot.name);
    return heading;
}

std::vector<std::string> pool_files(const std::vector<PoolRobot>& pool) {
    std::vector<std::string> files;
    for (const PoolRobot& robot : pool)
        files.push_back(robot.file);
    return files;
}

// The record of match `played` with the pool's robot in each seat, as the design gives them.
MatchRecord with_entrants(const LeagueDesign& design, const MatchRecord& played) {
    MatchRecord record = played;
    const Field field = design.field(record.number);
    for (int s = 1; s <= field.count; ++s)
        record.entrants[static_cast<std::size_t>(s)] =
            static_cast<std::int16_t>(field.seats[static_cast<std::size_t>(s - 1)]);
    return record;
}

// The field of a match read back from the results file `file`: the one the design gives it.
Field checked_field(const LeagueDesign& design, const MatchRecord& record,
                    const std::string& file) {
    const Field field = design.field(record.number);
    bool same = field.count == record.robot_count;
    for (int s = 1; same && s <= field.count; ++s)
        same = record.entrants[static_cast<std::size_t>(s)] ==
               field.seats[static_cast<std::size_t>(s - 1)];
    if (!same) {
        throw ResultsError(file, 1,
                           "match " + std::to_string(record.number) +
                               " has a field that the league's seed does not give");
    }
    return field;
}

// The report on page.console(), then its page when one is asked for.
int write_report_and_page(const LeagueHeading& heading, const Standings& standings,
                          ReportPageFile& page, std::ostream& errors) {
    const LeagueFigures figures = league_figures(heading, standings);
    write_league_report(page.console(), heading, standings, figures);
    if (page.wanted() &&
        !page.write(league_report_page(heading, standings, figures, page.report_text()), errors))
        return report_page_failure_status;
    return 0;
}

int play_league(const LeagueOptions& options, const BatchOutput& output, const Game& battle) {
    const std::vector<PoolRobot> pool = load_pool(battle, options.pool, output.errors);
    const int n = static_cast<int>(pool.size());
    const LeagueShape f = league_shape(options, battle, n);
    if (options.shard.count > 1 && !options.results)
        throw PoolError("--shard: a league's shard keeps its matches only in --results FILE");
    std::vector<NamedOutput> outputs;
    if (options.results) outputs.push_back({"--results", *options.results, true});
    if (options.report_html) outputs.push_back({"--report-html", *options.report_html});
    if (const auto clash = output_clash(battle, outputs, pool_files(pool))) throw PoolError(*clash);
    const LeagueDesign design(n, f.field, f.melee_rounds, f.duel_rounds, options.seed);
    const RunHeader header = league_header(battle, pool, options, design);
    const std::uint64_t total = options.shard.size(design.matches());
    Standings standings(n);
    KeptResults kept;
    if (options.resume) {
        const auto k = kept_results(
            *options.results, header,
            [&](const MatchRecord& r) {
                standings.add(checked_field(design, r, *options.results), r);
            },
            output.errors);
        if (!k) return resume_failure_status;
        kept = *k;
    }
    ReportPageFile page(options.report_html, output.console);
    if (!page.open(output.errors)) return report_page_failure_status;
    ResultsOutput results(options.results, output.results_out, header, kept.bytes);
    ResultsWriter* const writer = results.writer();
    RunPlan plan{design.matches(), options.shard, options.jobs, nullptr, {}, kept.matches, {}};
    plan.arrange = [&design, &pool](Game& game, std::uint64_t number) {
        const Field field = design.field(number);
        game.robot_count = static_cast<std::int16_t>(field.count);
        for (int s = 1; s <= field.count; ++s) {
            const auto entrant =
                static_cast<std::size_t>(field.seats[static_cast<std::size_t>(s - 1)]);
            game.robot(s) = pool[entrant].robot;
        }
        return number;
    };
    const PrepareRecord line_of = writer != nullptr
                                      ? PrepareRecord([&design](const MatchRecord& r) {
                                            return match_line(with_entrants(design, r), true);
                                        })
                                      : nullptr;
    std::uint64_t done = kept.matches;
    const int signal =
        play_until_signal(battle, options.seed, plan, total, output.progress, line_of,
                          [&](const MatchRecord& played, const std::string& line) {
                              const MatchRecord record = with_entrants(design, played);
                              standings.add(design.field(record.number), record);
                              if (writer) writer->match(line);
                              ++done;
                              return true;
                          });
    if (signal != 0) {
        results.flush();
        report_stop(output.errors, {options.seed, options.results, options.arguments}, signal, done,
                    total);
        return 128 + signal;
    }
    if (writer) writer->end(done);
    if (const int error = results.error())
        return report_unwritable(output.errors, *options.results, error);
    if (options.shard.count > 1) {
        output.console.line_end();
        write_line(output.console, plain_color,
                   "Shard " + options.shard.text() + " of the league: " + std::to_string(done) +
                       " of its " + std::to_string(design.matches()) + " matches in " +
                       *options.results + "; --merge the results of every shard for the report.");
        output.console.line_end();
        return 0;
    }
    return write_report_and_page(heading_of(header), standings, page, output.errors);
}

}  // namespace

int run_league(const LeagueOptions& options, const BatchOutput& output) {
    return run_on_battle(options.config_file, options.seed, options.max_ticks, output,
                         [&](const Game& battle) { return play_league(options, output, battle); });
}

int run_league_merge(const std::vector<std::string>& files, std::istream& standard_input,
                     const BatchOutput& output, const std::optional<std::string>& report_html) {
    if (const auto clash = merge_output_clash(files, report_html)) {
        report_usage_error(output.errors, *clash);
        return usage_error_status;
    }
    std::vector<std::ifstream> streams;
    std::vector<ResultsSource> sources;
    if (const auto failure = open_results(files, standard_input, streams, sources)) {
        report_unreadable(output.errors, *failure);
        return merge_failure_status;
    }
    try {
        std::vector<MatchRecord> records;
        const RunHeader header =
            merge_shards(sources, [&](const MatchRecord& r) { records.push_back(r); });
        if (header.compare) {
            if (report_html) {
                report_usage_error(output.errors,
                                   "--report-html: the results of a comparison make no page");
                return usage_error_status;
            }
            const Comparison comparison =
                merged_comparison(header, std::move(records), files.front());
            print_banner(output.console);
            comparison.write(output.console);
            print_banner(output.console);
            output.console.flush();
            return 0;
        }
        if (!header.league) throw ResultsError(files.front(), 1, "not the results of a league");
        const int n = static_cast<int>(header.robots.size());
        const LeagueDesign design(n, header.league->field, header.league->melee_rounds,
                                  header.league->duel_rounds, header.seed);
        if (design.matches() != header.matches)
            throw ResultsError(files.front(), 1, "the league's match count does not fit its plan");
        Standings standings(n);
        for (const MatchRecord& record : records)
            standings.add(checked_field(design, record, files.front()), record);
        ReportPageFile page(report_html, output.console);
        if (!page.open(output.errors)) return report_page_failure_status;
        print_banner(output.console);
        const int status =
            write_report_and_page(heading_of(header), standings, page, output.errors);
        print_banner(output.console);
        output.console.flush();
        return status;
    } catch (const ResultsError& e) {
        output.errors << "varkonix: " << caret_form(e.what()) << '\n';
        return merge_failure_status;
    }
}

LeagueShape league_shape(const LeagueOptions& options, const Game& battle, int pool_size) {
    if (pool_size < 2) {
        throw PoolError("a league needs 2 robots or more; the configuration and --pool give " +
                        std::to_string(pool_size));
    }
    LeagueShape f;
    f.field = options.field.value_or(std::min(max_robots, pool_size));
    if (f.field > pool_size) {
        throw PoolError("--field " + std::to_string(f.field) + " is more than the pool's " +
                        std::to_string(pool_size) + " robots");
    }
    const std::uint64_t rounds = options.rounds.value_or(battle.settings.match_count);
    f.melee_rounds = options.melee_rounds.value_or(rounds);
    f.duel_rounds = options.duel_rounds.value_or(rounds);
    if (f.melee_rounds == 0 && f.duel_rounds == 0) {
        throw PoolError(options.rounds || options.melee_rounds || options.duel_rounds
                            ? std::string("no rounds of either format to play")
                            : "the configuration's -R is 0: give the rounds with --rounds R");
    }
    return f;
}

}  // namespace vx
