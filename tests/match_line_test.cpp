#include "series/match_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "batch/statistics.h"

namespace vx {
namespace {

using nlohmann::json;

// The line as the JSON library writes the same object: the layout every results file has.
std::string library_line(const MatchRecord& record, bool league) {
    json robots = json::array();
    for (int r = 1; r <= record.robot_count; ++r) {
        const RobotResult& result = record.robots[static_cast<std::size_t>(r)];
        const MatchStats& s = result.stats;
        json dealt = json::object();
        json taken = json::object();
        for (std::size_t c = 0; c < damage_cause_count; ++c) {
            if (c < crediting_cause_count) dealt[damage_cause_names[c]] = s.damage_dealt[c];
            taken[damage_cause_names[c]] = s.damage_taken[c];
        }
        robots.push_back({{"armor", result.armor},
                          {"ticks_survived", s.ticks_survived},
                          {"kills", s.kills},
                          {"damage_dealt", dealt},
                          {"damage_taken", taken},
                          {"missiles_fired", s.missiles_fired},
                          {"missiles_hit", s.missiles_hit},
                          {"laser_shots", s.laser_shots},
                          {"laser_hits", s.laser_hits}});
    }
    json line = {
        {"type", "match"},         {"match", record.number},          {"ticks", record.ticks},
        {"winner", record.winner}, {"tick_limit", record.tick_limit}, {"robots", robots}};
    if (league) {
        json field = json::array();
        json places = json::array();
        const auto place = finishing_places(record);
        for (int r = 1; r <= record.robot_count; ++r) {
            field.push_back(record.entrants[static_cast<std::size_t>(r)]);
            places.push_back(place[static_cast<std::size_t>(r)]);
        }
        line["field"] = field;
        line["places"] = places;
    }
    return line.dump();
}

// Every figure of every robot different, so that one written in another's place shows.
MatchRecord busy_record(int robots, std::uint32_t base) {
    MatchRecord r;
    r.number = 1000 + base;
    r.ticks = 1549 + base;
    r.robot_count = robots;
    r.winner = robots;
    for (int k = 1; k <= robots; ++k) {
        RobotResult& result = r.robots[static_cast<std::size_t>(k)];
        result.armor = static_cast<std::int16_t>(k == robots ? 100 - k : 0);
        MatchStats& s = result.stats;
        const std::uint32_t b = base + 100 * static_cast<std::uint32_t>(k);
        s.ticks_survived = b + 1;
        s.kills = b + 2;
        for (std::size_t c = 0; c < damage_cause_count; ++c) {
            s.damage_dealt[c] =
                c < crediting_cause_count ? b + 10 + static_cast<std::uint32_t>(c) : 0;
            s.damage_taken[c] = b + 20 + static_cast<std::uint32_t>(c);
        }
        s.missiles_fired = b + 3;
        s.missiles_hit = b + 4;
        s.laser_shots = b + 5;
        s.laser_hits = b + 6;
        r.entrants[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(7 - k + base % 3);
    }
    return r;
}

MatchRecord extreme_record() {
    MatchRecord r = busy_record(2, 0);
    r.number = std::numeric_limits<std::uint64_t>::max();
    r.ticks = std::numeric_limits<std::uint32_t>::max();
    r.winner = 0;
    r.tick_limit = true;
    r.robots[1].armor = 100;
    r.robots[2].stats = MatchStats{};
    r.robots[1].stats.damage_taken.fill(std::numeric_limits<std::uint32_t>::max());
    return r;
}

TEST(MatchLine, WritesTheBytesOfTheJsonLibrary) {
    struct Case {
        const char* what;
        MatchRecord record;
    };
    const Case cases[] = {
        {"six robots", busy_record(6, 7)},
        {"two robots", busy_record(2, 40)},
        {"extremes, nobody won", extreme_record()},
        {"all zero",
         [] {
             MatchRecord r;
             r.robot_count = 3;
             return r;
         }()},
    };
    for (const Case& c : cases) {
        for (const bool league : {false, true}) {
            EXPECT_EQ(match_line(c.record, league), library_line(c.record, league))
                << c.what << (league ? ", league" : "");
        }
    }
}

TEST(MatchLine, AppendsToWhatTheBufferHolds) {
    const MatchRecord record = busy_record(4, 1);
    std::string buffer = "kept|";
    append_match_line(buffer, record, true);
    EXPECT_EQ(buffer, "kept|" + library_line(record, true));
}

}  // namespace
}  // namespace vx
