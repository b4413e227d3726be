// A match's result as workers post it and as hill.db keeps it: every figure comes back from
// either form, and what neither made is refused.
#include "hill/stored_result.h"

#include <gtest/gtest.h>

#include "hill/hill_store.h"

namespace vx {
namespace {

TEST(HillStoredResult, EveryFigureOfEveryRobotComesBack) {
    MatchRecord record;
    record.number = 77;
    record.ticks = 4321;
    record.winner = 3;
    record.tick_limit = true;
    record.robot_count = 3;
    std::uint32_t next = 1;
    for (int r = 1; r <= 3; ++r) {
        RobotResult& robot = record.robots[static_cast<std::size_t>(r)];
        robot.armor = static_cast<std::int16_t>(r == 2 ? -5 : 10 * r);
        MatchStats& s = robot.stats;
        for (std::uint32_t* figure : {&s.ticks_survived, &s.kills, &s.missiles_fired,
                                      &s.missiles_hit, &s.laser_shots, &s.laser_hits})
            *figure = next++;
        for (std::size_t c = 0; c < damage_cause_count; ++c) {
            s.damage_dealt[c] = next++;
            s.damage_taken[c] = next++;
        }
    }
    EXPECT_EQ(stored_record(stored_result(record), 77), record);
    EXPECT_EQ(unpacked_result(packed_result(record), 77), record);
    const std::vector<int> seats = {1, 300, 70000};
    EXPECT_EQ(unpacked_seats(packed_seats(seats)), seats);
}

TEST(HillStoredResult, TextItDidNotMakeIsRefused) {
    for (const char* text : {"", "12 0 0", "12 0 0 2 1 2 3", "12 9 0 2", "12 0 0 7",
                             "10 1 0 2 "
                             "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 "
                             "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 99"})
        EXPECT_THROW(stored_record(text, 1), HillError) << '"' << text << '"';
    MatchRecord duel;
    duel.robot_count = 2;
    duel.winner = 1;
    const std::string whole = packed_result(duel);
    for (const std::string& bytes :
         {std::string(), whole.substr(0, whole.size() - 1), whole + '\x01', std::string("\xff")})
        EXPECT_THROW(unpacked_result(bytes, 1), HillError) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace vx
