#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "league/compare_design.h"
#include "league/sequential.h"
#include "platform/console.h"
#include "series/match_record.h"

namespace vx {

// What a comparison plays and its report names: as the command line gives it, or as a results
// header holds it.
struct CompareHeading {
    ComparePlan plan;
    std::string old_name;
    std::string new_name;
    std::vector<std::string> opponents;
    std::uint64_t seed = 0;
    // OLD and NEW are the same program: every pair of matches would be alike, so nothing is
    // played.
    bool identical = false;
};

// A comparison's pool in its results: OLD, NEW, then the opponents.
constexpr int old_entrant = 0;
constexpr int new_entrant = 1;
constexpr int first_opponent = 2;

// The differences of a comparison, match after match: after each round, the round's mean
// difference in each format is an observation of the confidence sequences that decide. The
// sequences share the 5% chance of ever missing their differences, so that all hold at once 19
// times in 20; the comparison stops when every format is decided or when one tells that NEW is
// better or worse.
class Comparison {
  public:
    explicit Comparison(const CompareHeading& heading);

    const CompareDesign& design() const { return design_; }
    // Takes the comparison's matches in order, match 1 first; true while no verdict is reached.
    bool take(const MatchRecord& record);
    // The same, of match `number` that seat `winner` won (0: nobody): all a match tells it.
    bool take(std::uint64_t number, int winner);
    bool decided() const;
    bool identical() const { return heading_.identical; }
    std::uint64_t matches() const { return matches_; }
    // The report: both versions' scores, the differences with their intervals, the verdict.
    void write(Console& console) const;

  private:
    struct Measure {
        Measure(double margin, double alpha);
        double margin;  // a difference this small counts as none
        ConfidenceSequence sequence;
        double old_total = 0;
        double new_total = 0;
        std::uint64_t pairs = 0;
        double round_sum = 0;  // of the round under way
        std::uint64_t round_pairs = 0;
    };
    enum class Verdict { undecided, better, worse, same };
    Verdict verdict(const Measure& m) const;
    static std::string verdict_text(Verdict v, double margin);
    std::string overall_verdict() const;
    static std::string interval_text(const Interval& i, double margin);
    static void end_round(Measure& m);

    CompareHeading heading_;
    CompareDesign design_;
    Measure melee_;
    Measure duel_;
    std::uint64_t rounds_ = 0;
    std::uint64_t matches_ = 0;
    double old_score_ = 0;  // of the pair under way
};

// The pool's robot in each seat of match `record.number`, as the design seats them.
MatchRecord with_entrants(const CompareDesign& design, const MatchRecord& record);

}  // namespace vx
