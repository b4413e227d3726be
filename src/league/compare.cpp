#include "league/compare.h"

#include <algorithm>

#include "driver/run_files.h"
#include "driver/startup.h"
#include "league/comparison.h"
#include "league/pool.h"
#include "platform/console.h"
#include "series/match_line.h"
#include "series/results_file.h"
#include "series/roster.h"
#include "support/exit_status.h"

namespace vx {

namespace {

CompareHeading heading_of(const RunHeader& header) {
    CompareHeading h{
        *header.compare,
        header.robots.at(old_entrant).name,
        header.robots.at(new_entrant).name,
        {},
        header.seed,
        header.robots.at(old_entrant).program_hash == header.robots.at(new_entrant).program_hash};
    for (std::size_t r = first_opponent; r < header.robots.size(); ++r)
        h.opponents.push_back(header.robots[r].name);
    return h;
}

// A match read back from a results file must have the field the design gives it.
void check_field(const CompareDesign& design, const MatchRecord& record) {
    if (with_entrants(design, record) == record) return;
    throw MatchRefused("match " + std::to_string(record.number) +
                       " has a field that the comparison's seed does not give");
}

// Why the plan of a comparison's results header makes no comparison: checked before anything
// is computed from it.
std::optional<std::string> plan_fault(const RunHeader& header) {
    const ComparePlan& plan = *header.compare;
    const std::size_t entrants = header.robots.size();
    if (entrants < first_opponent + 1) return "no opponent";
    if (!plan.melees && !plan.duels) return "neither melees nor duels";
    const auto opponents = static_cast<int>(entrants) - first_opponent;
    if (plan.field < 2 || plan.field > std::min(max_robots, opponents + 1))
        return "a field of " + std::to_string(plan.field) +
               (plan.field == 1 ? " robot" : " robots");
    const std::uint64_t per_round =
        CompareDesign(opponents, plan.field, plan.melees, plan.duels, header.seed)
            .matches_per_round();
    if (header.matches == 0 || header.matches % per_round != 0)
        return "a match count that is not a whole number of rounds";
    return std::nullopt;
}

// A comparison plays OLD and NEW in pairs of matches and reads them through its sequential rule
// up to the verdict. A shard of many cannot know what the others saw: it plays all its matches
// and leaves the verdict to the merge, which reads every shard's matches in match order.
class CompareSeries : public SeriesKind {
  public:
    enum class Reading { one_run, shard, merge };

    // `pool` (none for a merge) plays the matches.
    CompareSeries(RunHeader header, const std::vector<PoolRobot>* pool, Reading reading)
        : header_(std::move(header)),
          comparison_(heading_of(header_)),
          pool_(pool),
          reading_(reading) {}

    const RunHeader& header() const override { return header_; }
    std::function<std::uint64_t(Game&, std::uint64_t)> arrangement() const override {
        return [this](Game& game, std::uint64_t number) {
            const std::uint64_t pair = pair_of(number);
            const Slot slot = comparison_.design().slot(pair);
            const PoolRobot& me = (*pool_)[played_by_new(number) ? new_entrant : old_entrant];
            game.robot_count = static_cast<std::int16_t>(slot.count);
            for (int s = 0; s < slot.count; ++s) {
                const int who = slot.seats[static_cast<std::size_t>(s)];
                game.robot(s + 1) =
                    who < 0 ? me.robot
                            : (*pool_)[static_cast<std::size_t>(first_opponent + who)].robot;
            }
            return pair + 1;  // both matches of a pair on the same stream
        };
    }
    std::string line(const MatchRecord& record) const override {
        return match_line(with_entrants(comparison_.design(), record), true);
    }
    std::string seat_name(const MatchRecord& played, int seat) const override {
        const MatchRecord record = with_entrants(comparison_.design(), played);
        return header_.robots
            .at(static_cast<std::size_t>(record.entrants[static_cast<std::size_t>(seat)]))
            .name;
    }
    void keep(const MatchRecord& record, const std::string& file) override {
        check_field(comparison_.design(), record);
        if (reading_ == Reading::shard) return;
        if (reading_ == Reading::merge) {
            merged_.push_back({record.number, record.winner});
            if (first_file_.empty()) first_file_ = file;
            return;
        }
        if (comparison_.decided()) {
            throw MatchRefused("match " + std::to_string(record.number) +
                               " comes after the verdict was reached");
        }
        comparison_.take(record);
    }
    bool take(const MatchRecord& record) override {
        return reading_ == Reading::shard || comparison_.take(record);
    }
    // The same program is answered before a match, in a shard too.
    bool finished() const override {
        return (reading_ == Reading::one_run || comparison_.identical()) && comparison_.decided();
    }
    int end(const SeriesEnd& end) override {
        Console& console = end.output.console;
        if (reading_ == Reading::shard) {
            write_shard_note(console, "Shard " + end.shard.text() +
                                          " of the comparison: " + std::to_string(end.matches) +
                                          " matches in " + end.results +
                                          "; --merge the results of every shard for the verdict.");
            return success_status;
        }
        if (reading_ == Reading::merge) read_merged();
        comparison_.write(console);
        print_banner(console);
        return success_status;
    }

  private:
    // The shards' matches in match order, up to the verdict, as one run takes them.
    void read_merged() {
        if (comparison_.decided()) return;
        std::sort(merged_.begin(), merged_.end(),
                  [](const Outcome& a, const Outcome& b) { return a.number < b.number; });
        std::uint64_t expected = 1;
        for (const Outcome& outcome : merged_) {
            if (outcome.number != expected) break;
            ++expected;
            if (!comparison_.take(outcome.number, outcome.winner)) return;
        }
        if (expected <= header_.matches) {
            throw ResultsError(first_file_, 0,
                               "match " + std::to_string(expected) +
                                   ", needed before the verdict, is in none of the files");
        }
    }

    RunHeader header_;
    Comparison comparison_;
    const std::vector<PoolRobot>* pool_;
    Reading reading_;
    // Of a merge's matches, what the comparison reads: their number and winner.
    struct Outcome {
        std::uint64_t number;
        int winner;
    };
    std::vector<Outcome> merged_;
    std::string first_file_;  // of a merge, where a missing match is reported
};

// OLD, NEW, then the opponents of the configuration and the pool that are neither.
std::vector<PoolRobot> compared_pool(const CompareOptions& options, const SeriesOutput& output,
                                     const Game& battle) {
    std::vector<PoolRobot> pool{compile_robot_file(options.old_file, &output.errors),
                                compile_robot_file(options.new_file, &output.errors)};
    for (PoolRobot& robot : load_pool(battle, options.pool.pool, output.errors)) {
        if (robot.hash == pool[old_entrant].hash || robot.hash == pool[new_entrant].hash) {
            output.errors << "varkonix: " << caret_form(robot.file)
                          << " is OLD or NEW itself: not an opponent\n";
            continue;
        }
        pool.push_back(std::move(robot));
    }
    return pool;
}

int play_comparison(const CompareOptions& options, const SeriesOutput& output, const Game& battle) {
    const SeriesOptions& series = options.series;
    const std::vector<PoolRobot> pool = compared_pool(options, output, battle);
    const int m = static_cast<int>(pool.size()) - first_opponent;
    if (m == 0)
        throw PoolError("--compare needs an opponent: the configuration and --pool give none");
    const int field = options.pool.field.value_or(std::min(max_robots, m + 1));
    if (field > m + 1) {
        throw PoolError("--field " + std::to_string(field) + " is more than the " +
                        std::to_string(m) + " opponents and the robot compared");
    }
    const std::uint64_t rounds = options.pool.rounds.value_or(1);
    const bool melees = options.pool.melee_rounds.value_or(rounds) > 0;
    const bool duels = options.pool.duel_rounds.value_or(rounds) > 0;
    const ComparePlan compare_plan{field,
                                   melees,
                                   duels,
                                   options.margin,
                                   options.old_file,
                                   options.new_file,
                                   options.melee_margin,
                                   options.duel_margin};
    const std::uint64_t per_round =
        CompareDesign(m, field, melees, duels, series.seed).matches_per_round();
    // The sequence looks at whole rounds: a part of one could not count.
    const std::uint64_t most_rounds = options.max_matches / per_round;
    if (most_rounds == 0) {
        throw PoolError("--max-matches " + std::to_string(options.max_matches) +
                        " is less than one round of this comparison (" + std::to_string(per_round) +
                        " matches: OLD and NEW against every opponent in each format)");
    }
    if (series.shard.count > 1 && !series.results)
        throw PoolError("--shard: a comparison's shard keeps its matches only in --results FILE");
    if (series.results) {
        std::vector<std::string> files;
        for (const PoolRobot& robot : pool)
            files.push_back(robot.file);
        const std::vector<NamedOutput> outputs{{"--results", *series.results, true}};
        if (const auto clash = output_clash(battle, outputs, files)) throw PoolError(*clash);
    }
    RunHeader header = run_header(battle, series.seed, most_rounds * per_round, series.shard);
    header.robots.clear();
    for (const PoolRobot& robot : pool)
        header.robots.push_back({robot.robot.name, robot.hash});
    header.compare = compare_plan;
    using Reading = CompareSeries::Reading;
    CompareSeries kind(std::move(header), &pool,
                       series.shard.count == 1 ? Reading::one_run : Reading::shard);
    return run_series(series, output, battle, kind);
}

}  // namespace

int run_compare(const CompareOptions& options, const SeriesOutput& output) {
    return run_on_battle(options.series, output, 0,
                         [&](Game& battle) { return play_comparison(options, output, battle); });
}

std::unique_ptr<SeriesKind> merged_comparison(const RunHeader& header, const std::string& file) {
    if (const auto fault = plan_fault(header))
        throw ResultsError(file, 1, "the comparison's plan has " + *fault);
    RunHeader whole = header;
    whole.shard = Shard{};
    return std::make_unique<CompareSeries>(std::move(whole), nullptr,
                                           CompareSeries::Reading::merge);
}

}  // namespace vx
