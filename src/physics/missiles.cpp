#include "physics/missiles.h"

#include "display/effects.h"
#include "game/game.h"
#include "physics/damage.h"
#include "physics/geometry.h"

namespace vx {

namespace {

constexpr double flight_step = 13.0;
constexpr double hit_distance = 13.0;

// Returns whether the missile left the arena; it is put back on the wall it crossed.
bool meet_walls(Missile& m) {
    const bool outside = m.x > arena_high || m.x < arena_low || m.y > arena_high || m.y < arena_low;
    if (m.x > arena_high) m.x = arena_high;
    if (m.x < arena_low) m.x = arena_low;
    if (m.y < arena_low) m.y = arena_low;
    if (m.y > arena_high) m.y = arena_high;
    return outside;
}

bool out_of_range(Missile& m) {
    m.travelled += flight_step;
    return m.travelled > m.range;
}

bool near_a_target(const Game& game, int owner, const Missile& m) {
    for (int k = 1; k <= game.robot_count; ++k) {
        const Robot& robot = game.robot(k);
        if (k != owner && robot.alive() && closer_than(m.x, m.y, robot.x, robot.y, hit_distance)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void advance_missile(Game& game, int i, int j) {
    Missile& m = game.robot(i).missiles[static_cast<std::size_t>(j)];
    // With no screen the pixel is not even looked for: a batch flies millions of missiles.
    const bool drawn = game.draws();
    if (drawn) erase_missile(game, m.x, m.y);
    m.x += m.dx;
    m.y += m.dy;
    bool ended = meet_walls(m);
    // The distance is counted whatever else ended the flight.
    ended = out_of_range(m) || ended;
    ended = ended || near_a_target(game, i, m);
    if (!ended) {
        if (drawn) draw_missile(game, m.x, m.y);
        return;
    }
    m.active = 0.0;
    if (game.observer != nullptr) game.observer->missile_burst(game, i, j, m.x, m.y);
    missile_burst(game, i, m.x, m.y);
}

}  // namespace vx
