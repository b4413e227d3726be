#include "hill/hill_design.h"

#include <algorithm>
#include <utility>

#include "game/random.h"

namespace vx {

namespace {

int draw(Random& random, std::size_t n) {
    return random.next(static_cast<int>(n));
}

// The robots of the pool that are not in `field`.
std::vector<int> outside(const HillPool& pool, const std::vector<int>& field) {
    std::vector<int> rest;
    for (const int r : pool.robots) {
        if (std::find(field.begin(), field.end(), r) == field.end()) rest.push_back(r);
    }
    return rest;
}

// A field of shape.field robots with `owner` in it, the others drawn uniformly from the pool,
// seats in a uniform order.
std::vector<int> fresh_field(const HillPool& pool, const HillShape& shape, int owner,
                             Random& random) {
    std::vector<int> others = outside(pool, {owner});
    std::vector<int> field{owner};
    for (int k = 1; k < shape.field; ++k) {
        const auto pick = static_cast<std::size_t>(draw(random, others.size()));
        field.push_back(others[pick]);
        others.erase(others.begin() + static_cast<long>(pick));
    }
    for (std::size_t i = field.size() - 1; i > 0; --i)
        std::swap(field[i], field[static_cast<std::size_t>(draw(random, i + 1))]);
    return field;
}

class Numbering {
  public:
    Numbering(HillPool& pool, std::vector<HillMatch>& matches) : pool_(pool), matches_(matches) {}

    void duel(int a, int b) { matches_.push_back({pool_.next_match++, false, {a, b}}); }
    // The slot's field is now `seats`: a new match.
    void melee(MeleeSlot& slot, std::vector<int> seats) {
        slot.seats = std::move(seats);
        slot.match = pool_.next_match++;
        matches_.push_back({slot.match, true, slot.seats});
    }

  private:
    HillPool& pool_;
    std::vector<HillMatch>& matches_;
};

void duels_of(HillPool& pool, const HillShape& shape, int robot, Numbering& number) {
    for (std::uint64_t round = 0; round < shape.duel_rounds; ++round) {
        for (const int other : pool.robots) {
            if (other == robot) continue;
            number.duel(robot, other);
            number.duel(other, robot);
        }
    }
}

bool has_melees(const HillPool& pool, const HillShape& shape) {
    return shape.melee_rounds > 0 && pool.robots.size() >= static_cast<std::size_t>(shape.field);
}

// A uniform field of k robots with the owner, from n others, holds a given other robot with
// chance (k - 1) / n; when it does, the rest is a uniform field from the others before it came.
void seat_newcomer(MeleeSlot& slot, const HillPool& pool, const HillShape& shape, int robot,
                   Random& random, Numbering& number) {
    const std::size_t others = pool.robots.size() - 1;
    if (static_cast<std::size_t>(draw(random, others)) >= static_cast<std::size_t>(shape.field - 1))
        return;
    std::vector<int> seats = slot.seats;
    auto pick = draw(random, seats.size() - 1);
    for (int& seat : seats) {
        if (seat == slot.owner || pick-- != 0) continue;
        seat = robot;
        break;
    }
    number.melee(slot, std::move(seats));
}

}  // namespace

std::vector<HillMatch> add_robot(HillPool& pool, const HillShape& shape, int robot,
                                 Random& random) {
    std::vector<HillMatch> matches;
    Numbering number(pool, matches);
    pool.robots.push_back(robot);
    duels_of(pool, shape, robot, number);
    for (std::uint64_t k = 0; k < shape.melee_rounds; ++k)
        pool.slots.push_back({pool.next_slot++, robot, {}, 0});
    if (!has_melees(pool, shape)) return matches;
    for (MeleeSlot& slot : pool.slots) {
        if (slot.seats.empty()) {
            number.melee(slot, fresh_field(pool, shape, slot.owner, random));
        } else {
            seat_newcomer(slot, pool, shape, robot, random, number);
        }
    }
    return matches;
}

std::vector<HillMatch> replace_robot(HillPool& pool, const HillShape& shape, int old_robot,
                                     int new_robot) {
    std::vector<HillMatch> matches;
    Numbering number(pool, matches);
    std::erase(pool.robots, old_robot);
    pool.robots.push_back(new_robot);
    duels_of(pool, shape, new_robot, number);
    for (MeleeSlot& slot : pool.slots) {
        if (slot.owner == old_robot) slot.owner = new_robot;
        const auto seat = std::find(slot.seats.begin(), slot.seats.end(), old_robot);
        if (seat == slot.seats.end()) continue;
        std::vector<int> seats = slot.seats;
        seats[static_cast<std::size_t>(seat - slot.seats.begin())] = new_robot;
        number.melee(slot, std::move(seats));
    }
    return matches;
}

std::vector<HillMatch> remove_robot(HillPool& pool, const HillShape& shape, int robot,
                                    Random& random) {
    std::vector<HillMatch> matches;
    Numbering number(pool, matches);
    std::erase(pool.robots, robot);
    std::erase_if(pool.slots, [robot](const MeleeSlot& slot) { return slot.owner == robot; });
    const bool melees = has_melees(pool, shape);
    for (MeleeSlot& slot : pool.slots) {
        const auto seat = std::find(slot.seats.begin(), slot.seats.end(), robot);
        if (seat == slot.seats.end()) continue;
        if (!melees) {
            slot.seats.clear();
            slot.match = 0;
            continue;
        }
        const std::vector<int> rest = outside(pool, slot.seats);
        std::vector<int> seats = slot.seats;
        seats[static_cast<std::size_t>(seat - slot.seats.begin())] =
            rest[static_cast<std::size_t>(draw(random, rest.size()))];
        number.melee(slot, std::move(seats));
    }
    return matches;
}

}  // namespace vx
