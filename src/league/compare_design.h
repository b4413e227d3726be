#pragma once

#include <array>
#include <cstdint>

#include "game/limits.h"

namespace vx {

// One pair of a comparison's matches: a duel, or a melee in which the robot compared sits in
// `seat`; OLD plays the pair's first match, NEW its second.
struct Slot {
    bool melee = false;
    int count = 0;
    std::array<int, max_robots> seats{};  // opponents' indexes; -1 for the robot compared
    int seat = 0;                         // the compared robot's seat, 0-based
};

// Which pairs a round holds: for each opponent, a duel in each seat order; and as many melees
// as there are opponents, each with the compared robot and a run of field - 1 opponents of an
// order drawn for the round, the compared robot's seat turning round from a place drawn too.
// Rounds are drawn independently and alike, so each round's differences are independent
// observations of the same mean.
class CompareDesign {
  public:
    CompareDesign(int opponents, int field, bool melees, bool duels, std::uint64_t seed)
        : opponents_(opponents), field_(field), melees_(melees), duels_(duels), seed_(seed) {}

    std::uint64_t slots_per_round() const {
        const auto m = static_cast<std::uint64_t>(opponents_);
        return (duels_ ? 2 * m : 0) + (melees_ ? m : 0);
    }
    // Both matches of every pair.
    std::uint64_t matches_per_round() const { return 2 * slots_per_round(); }

    // Pair 0, 1 ... of the whole comparison, round after round.
    Slot slot(std::uint64_t index) const;

  private:
    int opponents_;
    int field_;
    bool melees_;
    bool duels_;
    std::uint64_t seed_;
};

// Match 1, 2 ... of a comparison: its pair, and whether NEW plays it (OLD plays the first).
constexpr std::uint64_t pair_of(std::uint64_t match) {
    return (match - 1) / 2;
}
constexpr bool played_by_new(std::uint64_t match) {
    return (match - 1) % 2 == 1;
}

}  // namespace vx
