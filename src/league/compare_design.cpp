#include "league/compare_design.h"

#include <utility>
#include <vector>

#include "game/random.h"

namespace vx {

namespace {

// The streams of each round's draw of opponents, far from the matches' and the league's.
constexpr std::uint64_t round_stream_base = 0x4000000000000000ULL;

}  // namespace

Slot CompareDesign::slot(std::uint64_t index) const {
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

}  // namespace vx
