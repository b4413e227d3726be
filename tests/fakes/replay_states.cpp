#include "fakes/replay_states.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

namespace vx::fake {

namespace {

using nlohmann::json;

void apply_robot(ReplayRobot& robot, const json& changes) {
    if (changes.contains("x")) robot.x = changes["x"];
    if (changes.contains("y")) robot.y = changes["y"];
    robot.x += changes.value("dx", std::int64_t{0});
    robot.y += changes.value("dy", std::int64_t{0});
    robot.heading = changes.value("h", robot.heading);
    robot.turret = changes.value("tu", robot.turret);
    robot.speed = changes.value("sp", robot.speed);
    robot.armor = changes.value("a", robot.armor);
    robot.heat = changes.value("ht", robot.heat);
    robot.line = changes.value("l", robot.line);
}

void apply_events(ReplayTick& tick, const json& line) {
    if (!line.contains("e")) return;
    for (const json& e : line["e"]) {
        ReplayEvent event;
        event.kind = e["k"];
        event.robot = e["r"];
        if (event.kind == "hit") {
            event.cause = e["cause"];
            event.by = e["by"];
            event.lost = e["lost"];
        }
        const std::pair<int, int> key{event.robot, e.value("slot", 0)};
        if (event.kind == "burst") {
            EXPECT_EQ(tick.missiles.erase(key), 1u) << "burst of a missile not in flight";
        }
        if (event.kind == "launch") {
            EXPECT_FALSE(tick.missiles.count(key)) << "launch into a slot in flight";
            tick.missiles[key] = {e["x"], e["y"]};
        }
        tick.events.push_back(event);
    }
}

}  // namespace

ReplayRead read_replay(const std::string& lines) {
    ReplayRead read;
    std::istringstream in(lines);
    std::string text;
    ReplayTick state;
    while (std::getline(in, text)) {
        if (read.header.empty()) {
            read.header = text;
            continue;
        }
        const json line = json::parse(text);
        if (line.contains("end")) {
            read.end = text;
            break;
        }
        state.tick = line["t"];
        state.events.clear();
        if (line.contains("r")) {
            for (const auto& [number, changes] : line["r"].items()) {
                const auto r = static_cast<std::size_t>(std::stoi(number));
                if (state.robots.size() < r) state.robots.resize(r);
                apply_robot(state.robots[r - 1], changes);
            }
        }
        // Bursts first: a missile that burst left its slot before one was launched into it.
        apply_events(state, line);
        std::map<std::pair<int, int>, bool> moved;
        if (line.contains("m")) {
            for (const json& m : line["m"]) {
                const std::pair<int, int> key{m[0], m[1]};
                EXPECT_TRUE(state.missiles.count(key)) << "a missile moved that is not in flight";
                state.missiles[key].first += m[2].get<std::int64_t>();
                state.missiles[key].second += m[3].get<std::int64_t>();
            }
        }
        read.ticks.push_back(state);
    }
    return read;
}

}  // namespace vx::fake
