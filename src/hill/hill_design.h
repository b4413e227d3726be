#pragma once

#include <cstdint>
#include <vector>

namespace vx {

class Random;

// How a hill's matches are shaped, fixed when the hill is made.
struct HillShape {
    int field = 6;                   // robots in a melee
    std::uint64_t melee_rounds = 0;  // melee slots each robot owns
    std::uint64_t duel_rounds = 0;   // duels of every ordered pair
};

// A melee slot: one of the melees its owner brings to the hill. Its field is a set of robots
// drawn uniformly from the current pool with the owner in it, seats in a random order; when the
// pool changes the field changes as little as keeps it so drawn, and each new field is a new
// match. No field (and no match) while the pool is smaller than a melee.
struct MeleeSlot {
    std::int64_t id = 0;
    int owner = 0;
    std::vector<int> seats;  // robot ids, seat 1 first; empty: no field
    std::uint64_t match = 0;
};

// A match the design asks for: its number, its robots by seat.
struct HillMatch {
    std::uint64_t number = 0;
    bool melee = false;
    std::vector<int> seats;
};

// The current robots (ids in the order they came) and their melee slots. A duel counts while
// both its robots are current, a melee while it is its slot's match.
struct HillPool {
    std::vector<int> robots;
    std::vector<MeleeSlot> slots;  // in the order of their ids
    std::int64_t next_slot = 1;
    std::uint64_t next_match = 1;
};

// The matches a change of the pool adds, in the order they are numbered; `random` is the
// change's own stream. A newcomer plays R duels in both seats with every robot, brings its own
// melee slots, and takes a seat in each existing field with the chance that a field drawn
// afresh from the new pool would give it: so every robot's company stays that of a fresh draw,
// whatever the order of additions.
std::vector<HillMatch> add_robot(HillPool& pool, const HillShape& shape, int robot, Random& random);
// A new version of `old_robot`: it takes the old one's seats and slots (the same company) and
// plays its duels again.
std::vector<HillMatch> replace_robot(HillPool& pool, const HillShape& shape, int old_robot,
                                     int new_robot);
// The robot leaves: its slots go, and each field it sat in takes a robot drawn from those
// left outside it in its place.
std::vector<HillMatch> remove_robot(HillPool& pool, const HillShape& shape, int robot,
                                    Random& random);

// The random stream of the hill's change number `change`, apart from the matches' own and a
// league's.
constexpr std::uint64_t hill_change_stream(std::uint64_t change) {
    return 0x8000000000100000ULL + change;
}

}  // namespace vx
