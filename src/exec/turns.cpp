/*
 * Moves a match forward one tick at a time on a shared Game. After begin_match, each play_turns
 * call runs the robots one after another, so what a lower-numbered robot changes is already in
 * place when a later one acts.
 */
#include "exec/turns.h"

#include "display/arena.h"
#include "exec/execute.h"
#include "game/game.h"
#include "lang/reset.h"
#include "physics/missiles.h"
#include "physics/motion.h"

namespace vx {

namespace {

void robot_turn(Game& game, int r) {
    for (int m = 1; m <= game.settings.max_missiles; ++m) {
        if (game.robot(r).missiles[static_cast<std::size_t>(m)].active > 0.0) {
            advance_missile(game, r, m);
        }
    }
    // Tested after the missiles, so armor lost while they advanced counts here.
    if (!game.robot(r).alive()) return;
    execution_phase(game, r);
    motion_step(game, r);
    if (game.draws()) draw_robot(game, r);
    overheat_check(game, r);
}

void count_survivors(Game& game) {
    // Recounted once all turns are over, so a robot destroyed by a later one's turn gets no credit
    // for this tick.
    game.alive_count = game.live_robots();
    for (int r = 1; r <= game.robot_count; ++r) {
        Robot& robot = game.robot(r);
        if (robot.alive()) ++robot.stats.ticks_survived;
    }
}

}  // namespace

void begin_match(Game& game, std::uint64_t number) {
    game.match_number = number;
    game.random.begin_stream(number);
    for (int r = 1; r <= game.robot_count; ++r)
        reset_robot(game, r);
    game.tick = 0;
    if (game.observer != nullptr) game.observer->match_begins(game);
}

void play_turns(Game& game) {
    // Raised before the turns, so the first tick's turns see 1, not 0.
    ++game.tick;
    for (int r = 1; r <= game.robot_count; ++r)
        robot_turn(game, r);
    count_survivors(game);
    if (game.observer != nullptr) game.observer->tick_ends(game);
}

}  // namespace vx
