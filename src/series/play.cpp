#include "series/play.h"

#include "exec/turns.h"
#include "game/game.h"

namespace vx {

namespace {

void play_to_the_end(Game& game) {
    do {
        play_turns(game);
    } while (game.alive_count > 1 && !game.at_tick_limit());
}

MatchRecord record_of(const Game& game, std::uint64_t number) {
    MatchRecord record;
    record.number = number;
    record.ticks = game.tick;
    record.robot_count = game.robot_count;
    record.tick_limit = game.alive_count > 1;
    for (int r = 1; r <= game.robot_count; ++r) {
        const Robot& robot = game.robot(r);
        record.robots[static_cast<std::size_t>(r)] = {robot.armor, robot.stats};
        if (game.alive_count == 1 && robot.alive()) record.winner = r;
    }
    return record;
}

}  // namespace

void copy_battle(const Game& from, Game& to) {
    to.settings = from.settings;
    to.robots = from.robots;
    to.robot_count = from.robot_count;
    to.max_ticks = from.max_ticks;
}

MatchRecord play_match(Game& game, std::uint64_t number) {
    begin_match(game, number);
    play_to_the_end(game);
    return record_of(game, number);
}

}  // namespace vx
