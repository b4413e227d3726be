#include "league/compare.h"

#include <algorithm>
#include <array>

#include "lang/random.h"
#include "league/battle_run.h"
#include "league/pool.h"
#include "league/sequential.h"
#include "tournament/progress.h"
#include "tournament/report_table.h"
#include "tournament/runner.h"

namespace vx {

namespace {

// The streams of each round's draw of opponents, far from the matches' and the league's.
constexpr std::uint64_t round_stream_base = 0x4000000000000000ULL;
// Rounds played between looks at first; then as many as were played before.
constexpr std::uint64_t first_chunk = 4;

// Slot kinds of a round: a duel, or a melee in which the robot compared sits in `seat`.
struct Slot {
    bool melee = false;
    int count = 0;
    std::array<int, max_robots> seats{};  // opponents' pool indexes; -1 for the robot compared
    int seat = 0;                         // the compared robot's seat, 0-based
};

// Which matches a round holds: for each opponent, a duel in each seat order; and as many
// melees as there are opponents, each with the compared robot and a run of field - 1 opponents
// of an order drawn for the round, the compared robot's seat turning round from a place drawn
// too. Rounds are drawn independently and alike, so each round's differences are independent
// observations of the same mean.
class CompareDesign {
  public:
    CompareDesign(int opponents, int field, bool melees, bool duels, std::uint64_t seed)
        : opponents_(opponents), field_(field), melees_(melees), duels_(duels), seed_(seed) {}

    std::uint64_t slots_per_round() const {
        const auto m = static_cast<std::uint64_t>(opponents_);
        return (duels_ ? 2 * m : 0) + (melees_ ? m : 0);
    }

    Slot slot(std::uint64_t index) const {
        const std::uint64_t round = index / slots_per_round();
        auto s = static_cast<int>(index % slots_per_round());
        SeededRandom random(seed_);
        random.begin_stream(round_stream_base + round);
        std::vector<int> order(static_cast<std::size_t>(opponents_));
        for (int i = 0; i < opponents_; ++i)
            order[static_cast<std::size_t>(i)] = i;
        for (int i = opponents_ - 1; i > 0; --i)
            std::swap(order[static_cast<std::size_t>(i)],
                      order[static_cast<std::size_t>(random.next(i + 1))]);
        const int turn = random.next(field_);
        Slot slot;
        if (duels_) {
            if (s < 2 * opponents_) {
                slot.count = 2;
                slot.seat = s % 2;
                slot.seats[static_cast<std::size_t>(slot.seat)] = -1;
                slot.seats[static_cast<std::size_t>(1 - slot.seat)] =
                    order[static_cast<std::size_t>(s / 2)];
                return slot;
            }
            s -= 2 * opponents_;
        }
        slot.melee = true;
        slot.count = field_;
        slot.seat = (s + turn) % field_;
        int next = s;
        for (int seat = 0; seat < field_; ++seat) {
            if (seat == slot.seat) {
                slot.seats[static_cast<std::size_t>(seat)] = -1;
                continue;
            }
            slot.seats[static_cast<std::size_t>(seat)] =
                order[static_cast<std::size_t>(next++ % opponents_)];
        }
        return slot;
    }

  private:
    int opponents_;
    int field_;
    bool melees_;
    bool duels_;
    std::uint64_t seed_;
};

// The score of the compared robot in a match: 1 for a win, 1/2 for a duel nobody won.
double score_of(const Slot& slot, const MatchRecord& record) {
    const int mine = slot.seat + 1;
    if (record.winner == mine) return 1.0;
    return !slot.melee && record.winner == 0 ? 0.5 : 0.0;
}

enum class Verdict { undecided, better, worse, same };

struct Measure {
    explicit Measure(double margin) : margin(margin), sequence({0.0, -margin, margin}) {}

    Verdict verdict() const {
        if (sequence.count() == 0) return Verdict::undecided;
        const Interval i = sequence.interval();
        if (i.low > 0) return Verdict::better;
        if (i.high < 0) return Verdict::worse;
        if (i.low > -margin && i.high < margin) return Verdict::same;
        return Verdict::undecided;
    }

    double margin;
    ConfidenceSequence sequence;
    double old_total = 0;
    double new_total = 0;
    std::uint64_t pairs = 0;
    // The round under way.
    double round_sum = 0;
    std::uint64_t round_pairs = 0;

    void add(double old_score, double new_score) {
        old_total += old_score;
        new_total += new_score;
        ++pairs;
        round_sum += new_score - old_score;
        ++round_pairs;
    }
    void end_round() {
        if (round_pairs > 0) sequence.add(round_sum / static_cast<double>(round_pairs));
        round_sum = 0;
        round_pairs = 0;
    }
};

struct Comparison {
    std::string old_name;
    std::string new_name;
    std::vector<std::string> opponents;
    int field = 0;
    Measure melee;
    Measure duel;
    bool melees;
    bool duels;
    std::uint64_t rounds = 0;
    std::uint64_t matches = 0;

    bool decided() const {
        return (!melees || melee.verdict() != Verdict::undecided) &&
               (!duels || duel.verdict() != Verdict::undecided);
    }
};

std::string points(double fraction) {
    return fixed(100 * fraction, 1);
}

std::string verdict_text(Verdict v, const std::string& margin) {
    switch (v) {
        case Verdict::better:
            return "better";
        case Verdict::worse:
            return "worse";
        case Verdict::same:
            return "no difference larger than " + margin;
        case Verdict::undecided:
            break;
    }
    return "undecided";
}

std::string margin_text(double margin) {
    const std::string p = fixed(100 * margin, 2);
    std::string trimmed = p;
    while (trimmed.back() == '0')
        trimmed.pop_back();
    if (trimmed.back() == '.') trimmed.pop_back();
    return trimmed + (trimmed == "1" ? " point" : " points");
}

void write_comparison(Console& console, const Comparison& c, const CompareOptions& options) {
    const auto line = [&console](const std::string& text) {
        write_line(console, plain_color, text);
    };
    const std::string margin = margin_text(options.margin);
    console.line_end();
    std::string against;
    for (std::size_t i = 0; i < c.opponents.size(); ++i)
        against += (i == 0 ? "" : ", ") + c.opponents[i];
    line("Comparison of NEW " + c.new_name + " (" + options.new_file + ") with OLD " + c.old_name +
         " (" + options.old_file + "), seed " + std::to_string(options.seed) + ", margin " +
         margin + ":");
    line("  against " + against);
    if (c.melees) line("  melees of " + std::to_string(c.field));
    line("  " + std::to_string(c.rounds) + " rounds, " + std::to_string(c.matches) +
         " matches, each played by OLD and by NEW in the same seat on the same stream");
    console.line_end();
    Table table({"", "OLD", "NEW", "difference", "95% interval", "verdict"});
    const auto add = [&](const std::string& name, const Measure& m) {
        const double n = static_cast<double>(std::max<std::uint64_t>(m.pairs, 1));
        const Interval i = m.sequence.interval();
        table.add(plain_color,
                  {name, fixed(100 * m.old_total / n, 1) + "%",
                   fixed(100 * m.new_total / n, 1) + "%", points((m.new_total - m.old_total) / n),
                   points(i.low) + " to " + points(i.high), verdict_text(m.verdict(), margin)});
    };
    if (c.melees) add("melee win share", c.melee);
    if (c.duels) add("duel score", c.duel);
    table.write(console);
    console.line_end();
    line("The intervals (points of NEW less OLD) hold at every look at once, 19 times in 20.");
    std::vector<Verdict> verdicts;
    if (c.melees) verdicts.push_back(c.melee.verdict());
    if (c.duels) verdicts.push_back(c.duel.verdict());
    const auto any = [&](Verdict v) {
        return std::find(verdicts.begin(), verdicts.end(), v) != verdicts.end();
    };
    std::string verdict;
    if (any(Verdict::better) && any(Verdict::worse)) {
        verdict = "mixed: NEW is better in one format and worse in the other.";
    } else if (any(Verdict::better)) {
        verdict = "NEW is better than OLD.";
    } else if (any(Verdict::worse)) {
        verdict = "NEW is worse than OLD.";
    } else if (!any(Verdict::undecided)) {
        verdict = "no difference larger than " + margin + " between NEW and OLD.";
    } else {
        verdict = "undecided after " + std::to_string(c.matches) +
                  " matches (--max-matches): play more, or widen --margin.";
    }
    line("Verdict: " + verdict);
    console.line_end();
    console.flush();
}

int play_comparison(const CompareOptions& options, const BatchOutput& output, const Game& battle) {
    const PoolRobot old_robot = compile_robot_file(options.old_file, &output.errors);
    const PoolRobot new_robot = compile_robot_file(options.new_file, &output.errors);
    std::vector<PoolRobot> opponents;
    for (PoolRobot& robot : load_pool(battle, options.pool, output.errors)) {
        if (robot.hash == old_robot.hash || robot.hash == new_robot.hash) {
            output.errors << "varkonix: " << robot.file
                          << " is OLD or NEW itself: not an opponent\n";
            continue;
        }
        opponents.push_back(std::move(robot));
    }
    const int m = static_cast<int>(opponents.size());
    if (m == 0)
        throw PoolError("--compare needs an opponent: the configuration and --pool give none");
    const int field = options.field.value_or(std::min(max_robots, m + 1));
    if (field > m + 1) {
        throw PoolError("--field " + std::to_string(field) + " is more than the " +
                        std::to_string(m) + " opponents and the robot compared");
    }
    const CompareDesign design(m, field, options.melees, options.duels, options.seed);
    Comparison c{
        old_robot.robot.name,    new_robot.robot.name, {},           field, Measure(options.margin),
        Measure(options.margin), options.melees,       options.duels};
    for (const PoolRobot& robot : opponents)
        c.opponents.push_back(robot.robot.name);
    const std::uint64_t per_round = 2 * design.slots_per_round();
    const std::uint64_t most_rounds = std::max<std::uint64_t>(1, options.max_matches / per_round);
    {
        ProgressLine progress(output.progress, most_rounds * per_round,
                              ProgressLine::steady_clock());
        std::uint64_t first_slot = 0;
        std::array<double, 2> scores{};
        while (c.rounds < most_rounds && !c.decided()) {
            const std::uint64_t chunk =
                std::min(most_rounds - c.rounds, std::max(first_chunk, c.rounds));
            RunPlan plan{chunk * per_round, {}, options.jobs, nullptr, {}, 0, {}};
            plan.arrange = [&](Game& game, std::uint64_t number) {
                const std::uint64_t slot_index = first_slot + (number - 1) / 2;
                const Slot slot = design.slot(slot_index);
                const PoolRobot& me = (number - 1) % 2 == 0 ? old_robot : new_robot;
                game.robot_count = static_cast<std::int16_t>(slot.count);
                for (int s = 0; s < slot.count; ++s) {
                    const int who = slot.seats[static_cast<std::size_t>(s)];
                    game.robot(s + 1) =
                        who < 0 ? me.robot : opponents[static_cast<std::size_t>(who)].robot;
                }
                return slot_index + 1;
            };
            play_until(battle, options.seed, plan, [&](const MatchRecord& record) {
                const std::uint64_t slot_index = first_slot + (record.number - 1) / 2;
                const Slot slot = design.slot(slot_index);
                const bool is_new = (record.number - 1) % 2 == 1;
                scores[is_new ? 1 : 0] = score_of(slot, record);
                ++c.matches;
                progress.update(c.matches);
                if (!is_new) return true;
                (slot.melee ? c.melee : c.duel).add(scores[0], scores[1]);
                if ((slot_index + 1) % design.slots_per_round() != 0) return true;
                c.melee.end_round();
                c.duel.end_round();
                ++c.rounds;
                return !c.decided();
            });
            first_slot = c.rounds * design.slots_per_round();
        }
    }
    write_comparison(output.console, c, options);
    return 0;
}

}  // namespace

int run_compare(const CompareOptions& options, const BatchOutput& output) {
    return run_on_battle(
        options.config_file, options.seed, options.max_ticks, output,
        [&](const Game& battle) { return play_comparison(options, output, battle); });
}

}  // namespace vx
