#include "series/match_record.h"

namespace vx {

std::array<int, max_robots + 1> finishing_places(const MatchRecord& record) {
    std::array<int, max_robots + 1> places{};
    for (int s = 1; s <= record.robot_count; ++s) {
        const std::uint32_t mine = record.robots[static_cast<std::size_t>(s)].stats.ticks_survived;
        int place = 1;
        for (int t = 1; t <= record.robot_count; ++t) {
            if (record.robots[static_cast<std::size_t>(t)].stats.ticks_survived > mine) ++place;
        }
        places[static_cast<std::size_t>(s)] = place;
    }
    return places;
}

}  // namespace vx
