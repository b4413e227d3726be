#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vx::fake {

// What a replay says about one robot at the end of a tick; positions in thousandths.
struct ReplayRobot {
    std::int64_t x = 0;
    std::int64_t y = 0;
    int heading = 0;
    int turret = 0;
    int speed = 0;
    int armor = 0;
    int heat = 0;
    int line = 0;
    bool operator==(const ReplayRobot&) const = default;
};

struct ReplayEvent {
    std::string kind;
    int robot = 0;
    std::string cause;  // of a hit
    int by = 0;         // of a hit
    int lost = 0;       // of a hit
};

// The state after one tick, as a viewer rebuilds it from the lines up to that tick.
struct ReplayTick {
    std::uint32_t tick = 0;
    std::vector<ReplayRobot> robots;  // robot r at index r - 1
    // Missiles in flight by (robot, slot): their place.
    std::map<std::pair<int, int>, std::pair<std::int64_t, std::int64_t>> missiles;
    std::vector<ReplayEvent> events;
};

struct ReplayRead {
    std::string header;  // the first line as written
    std::vector<ReplayTick> ticks;
    std::string end;  // the last line as written
};

// Rebuilds every tick of a replay's lines (uncompressed). A line that breaks the format's rules
// (a missile moved that is not in flight, a launch into a slot in flight) fails the test.
ReplayRead read_replay(const std::string& lines);

}  // namespace vx::fake
