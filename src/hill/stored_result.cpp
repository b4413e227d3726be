#include "hill/stored_result.h"

#include <sstream>

#include "hill/hill_store.h"

namespace vx {

namespace {

// Every figure of a robot's part, in the order they are kept.
template <typename Visit>
void each_figure(RobotResult& r, const Visit& visit) {
    MatchStats& s = r.stats;
    std::int64_t armor = r.armor;
    visit(armor);
    r.armor = static_cast<std::int16_t>(armor);
    const auto number = [&visit](std::uint32_t& value) {
        std::int64_t wide = value;
        visit(wide);
        value = static_cast<std::uint32_t>(wide);
    };
    number(s.ticks_survived);
    number(s.kills);
    for (std::uint32_t& d : s.damage_dealt)
        number(d);
    for (std::uint32_t& d : s.damage_taken)
        number(d);
    number(s.missiles_fired);
    number(s.missiles_hit);
    number(s.laser_shots);
    number(s.laser_hits);
}

}  // namespace

std::string stored_result(const MatchRecord& record) {
    std::ostringstream out;
    out << record.ticks << ' ' << record.winner << ' ' << (record.tick_limit ? 1 : 0) << ' '
        << record.robot_count;
    MatchRecord copy = record;
    for (int r = 1; r <= copy.robot_count; ++r)
        each_figure(copy.robots[static_cast<std::size_t>(r)],
                    [&out](std::int64_t& value) { out << ' ' << value; });
    return out.str();
}

MatchRecord stored_record(const std::string& text, std::uint64_t number) {
    std::istringstream in(text);
    MatchRecord record;
    record.number = number;
    int limit = 0;
    in >> record.ticks >> record.winner >> limit >> record.robot_count;
    record.tick_limit = limit == 1;
    const bool sized = in && record.robot_count >= 2 && record.robot_count <= max_robots &&
                       record.winner >= 0 && record.winner <= record.robot_count;
    if (!sized)
        throw HillError("hill.db: the result of match " + std::to_string(number) + " is damaged");
    for (int r = 1; r <= record.robot_count; ++r)
        each_figure(record.robots[static_cast<std::size_t>(r)],
                    [&in](std::int64_t& value) { in >> value; });
    std::string rest;
    if (!in || (in >> rest))
        throw HillError("hill.db: the result of match " + std::to_string(number) + " is damaged");
    return record;
}

}  // namespace vx
