#include "league/league.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "driver/run_files.h"
#include "driver/startup.h"
#include "league/battle_run.h"
#include "league/design.h"
#include "league/league_report.h"
#include "league/pool.h"
#include "league/standings.h"
#include "support/io_failure.h"
#include "tournament/merge.h"
#include "tournament/output_target.h"
#include "tournament/progress.h"
#include "tournament/report_table.h"
#include "tournament/results_file.h"
#include "tournament/roster.h"
#include "tournament/runner.h"

namespace vx {

namespace {

constexpr int merge_failure_status = 1;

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

int play_league(const LeagueOptions& options, const BatchOutput& output, const Game& battle) {
    const std::vector<PoolRobot> pool = load_pool(battle, options.pool, output.errors);
    const int n = static_cast<int>(pool.size());
    const LeagueShape f = league_shape(options, battle, n);
    if (options.shard.count > 1 && !options.results)
        throw PoolError("--shard: a league's shard keeps its matches only in --results FILE");
    if (options.results) {
        const std::vector<NamedOutput> outputs{{"--results", *options.results, true}};
        if (const auto clash = output_clash(battle, outputs, pool_files(pool)))
            throw PoolError(*clash);
    }
    const LeagueDesign design(n, f.field, f.melee_rounds, f.duel_rounds, options.seed);
    const RunHeader header = league_header(battle, pool, options, design);
    const OutputTarget target(options.results, nullptr, &output.results_out,
                              OutputTarget::Compression::by_name);
    std::optional<ResultsWriter> writer;
    if (target.stream() != nullptr) writer.emplace(*target.stream(), *options.results);
    if (writer) writer->header(header);
    Standings standings(n);
    RunPlan plan{design.matches(), options.shard, options.jobs, nullptr, {}, 0, {}};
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
    std::uint64_t done = 0;
    {
        ProgressLine progress(output.progress, options.shard.size(design.matches()),
                              ProgressLine::steady_clock());
        play_in_parallel(battle, options.seed, plan, [&](const MatchRecord& played) {
            MatchRecord record = played;
            const Field field = design.field(record.number);
            for (int s = 1; s <= field.count; ++s)
                record.entrants[static_cast<std::size_t>(s)] =
                    static_cast<std::int16_t>(field.seats[static_cast<std::size_t>(s - 1)]);
            standings.add(field, record);
            if (writer) writer->match(record);
            progress.update(++done);
        });
    }
    if (writer) writer->end(done);
    if (const int error = target.error())
        return report_unwritable(output.errors, *options.results, error);
    if (options.shard.count > 1) {
        output.console.line_end();
        write_line(output.console, plain_color,
                   "Shard " + std::to_string(options.shard.index) + "/" +
                       std::to_string(options.shard.count) +
                       " of the league: " + std::to_string(done) + " of its " +
                       std::to_string(design.matches()) + " matches in " + *options.results +
                       "; --merge the results of every shard for the report.");
        output.console.line_end();
        return 0;
    }
    write_league_report(output.console, heading_of(header), standings);
    return 0;
}

}  // namespace

int run_league(const LeagueOptions& options, const BatchOutput& output) {
    return run_on_battle(options.config_file, options.seed, options.max_ticks, output,
                         [&](const Game& battle) { return play_league(options, output, battle); });
}

int run_league_merge(const std::vector<std::string>& files, const BatchOutput& output) {
    std::vector<std::ifstream> streams;
    streams.reserve(files.size());
    std::vector<ResultsSource> sources;
    for (const std::string& file : files) {
        streams.emplace_back(file);
        if (!streams.back()) {
            output.errors << "varkonix: cannot read " << file << ": " << std::strerror(errno)
                          << '\n';
            return merge_failure_status;
        }
        sources.push_back({file, streams.back()});
    }
    try {
        std::vector<MatchRecord> records;
        const RunHeader header =
            merge_shards(sources, [&](const MatchRecord& r) { records.push_back(r); });
        if (!header.league) throw ResultsError(files.front(), 1, "not the results of a league");
        const int n = static_cast<int>(header.robots.size());
        const LeagueDesign design(n, header.league->field, header.league->melee_rounds,
                                  header.league->duel_rounds, header.seed);
        if (design.matches() != header.matches)
            throw ResultsError(files.front(), 1, "the league's match count does not fit its plan");
        Standings standings(n);
        for (const MatchRecord& record : records) {
            const Field field = design.field(record.number);
            bool same = field.count == record.robot_count;
            for (int s = 1; same && s <= field.count; ++s)
                same = record.entrants[static_cast<std::size_t>(s)] ==
                       field.seats[static_cast<std::size_t>(s - 1)];
            if (!same) {
                throw ResultsError(files.front(), 1,
                                   "match " + std::to_string(record.number) +
                                       " has a field that the league's seed does not give");
            }
            standings.add(field, record);
        }
        print_banner(output.console);
        write_league_report(output.console, heading_of(header), standings);
        print_banner(output.console);
        output.console.flush();
        return 0;
    } catch (const ResultsError& e) {
        output.errors << "varkonix: " << e.what() << '\n';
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
