#include "league/league.h"

#include <algorithm>

#include "league/battle_run.h"
#include "league/design.h"
#include "league/league_report.h"
#include "league/pool.h"
#include "league/standings.h"
#include "tournament/progress.h"
#include "tournament/runner.h"

namespace vx {

namespace {

struct Formats {
    int field = 0;
    std::uint64_t melee_rounds = 0;
    std::uint64_t duel_rounds = 0;
};

Formats formats_of(const LeagueOptions& options, const Game& battle, int pool_size) {
    if (pool_size < 2) {
        throw PoolError("a league needs 2 robots or more; the configuration and --pool give " +
                        std::to_string(pool_size));
    }
    Formats f;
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

int play_league(const LeagueOptions& options, const BatchOutput& output, const Game& battle) {
    const std::vector<PoolRobot> pool = load_pool(battle, options.pool, output.errors);
    const int n = static_cast<int>(pool.size());
    const Formats f = formats_of(options, battle, n);
    const LeagueDesign design(n, f.field, f.melee_rounds, f.duel_rounds, options.seed);
    LeagueHeading heading{{},      options.seed,   battle.max_ticks,
                          f.field, f.melee_rounds, f.duel_rounds};
    for (const PoolRobot& robot : pool)
        heading.names.push_back(robot.robot.name);
    Standings standings(n);
    RunPlan plan{design.matches(), options.shard, options.jobs, nullptr, {}, 0, {}};
    plan.arrange = [&design, &pool](Game& game, std::uint64_t number) {
        const Field field = design.field(number);
        game.robot_count = static_cast<std::int16_t>(field.count);
        for (int s = 1; s <= field.count; ++s)
            game.robot(s) =
                pool[static_cast<std::size_t>(field.seats[static_cast<std::size_t>(s - 1)])].robot;
        return number;
    };
    std::uint64_t done = 0;
    {
        ProgressLine progress(output.progress, options.shard.size(design.matches()),
                              ProgressLine::steady_clock());
        play_in_parallel(battle, options.seed, plan, [&](const MatchRecord& record) {
            standings.add(design.field(record.number), record);
            progress.update(++done);
        });
    }
    write_league_report(output.console, heading, standings);
    return 0;
}

}  // namespace

int run_league(const LeagueOptions& options, const BatchOutput& output) {
    return run_on_battle(options.config_file, options.seed, options.max_ticks, output,
                         [&](const Game& battle) { return play_league(options, output, battle); });
}

}  // namespace vx
