#include "physics/damage.h"

#include <array>

#include "display/effects.h"
#include "game/game.h"
#include "physics/geometry.h"

namespace vx {

namespace {

// Splash damage is 25 divided by a divisor chosen by the whole-number distance from the centre.
constexpr int full_damage = 25;

struct Band {
    int last_distance;  // this band covers whole distances up to here
    int divisor;
};
using Bands = std::array<Band, 5>;

struct Explosion {
    int rings;
    int spacing;
    int color;
    double radius;  // robots strictly closer are hit
    Bands bands;
};

constexpr Explosion missile_explosion{
    4, 8, 12, 24.0, {{{0, 1}, {4, 2}, {11, 4}, {18, 7}, {23, 25}}}};
constexpr Explosion destruction{7, 7, 14, 45.0, {{{5, 1}, {13, 3}, {21, 4}, {29, 6}, {44, 13}}}};
constexpr Explosion laser_explosion{4, 7, 2, 24.0, {{{0, 1}, {4, 2}, {8, 3}, {19, 9}, {23, 20}}}};
// A robot destroyed in overburn makes a bigger, brighter show (its damage is the same).
constexpr int overburn_rings = 9;
constexpr int overburn_color = 15;

int divisor_at(const Bands& bands, double d) {
    const int n = static_cast<int>(d);
    for (const Band& band : bands) {
        if (n <= band.last_distance) return band.divisor;
    }
    return bands.back().divisor;
}

void draw_explosion(Game& game, const Explosion& e, double x, double y) {
    draw_burst(game, x, y, e.rings, e.spacing, e.color);
}

double distance_to(const Robot& robot, double x, double y) {
    return distance(x, y, robot.x, robot.y);
}

// A destroyed robot's bars are wiped, only if they ever showed something.
void clear_bars(Game& game, int k) {
    Robot& robot = game.robot(k);
    if (!game.settings.bars_on || robot.drawn_armor == robot.armor) return;
    erase_bar_columns(game, k);
    robot.drawn_armor = 0;
}

void show_destruction(Game& game, int k) {
    const Robot& robot = game.robot(k);
    draw_burst(game, robot.x, robot.y, robot.overburn ? overburn_rings : destruction.rings,
               destruction.spacing, robot.overburn ? overburn_color : destruction.color);
}

// The statistics of a blow that took `lost` armor off robot k; the kill goes with the blow that
// brought the armor to 0.
void count_damage(Game& game, int k, int lost, DamageSource source) {
    Robot& victim = game.robot(k);
    const auto amount = static_cast<std::uint32_t>(lost);
    victim.stats.taken(source.cause) += amount;
    if (source.credited(k, game.robot_count) == 0) return;
    MatchStats& attacker = game.robot(source.attacker).stats;
    attacker.dealt(source.cause) += amount;
    if (lost > 0 && !victim.alive()) ++attacker.kills;
}

// Robots near a destroyed robot, in index order; one destroyed here explodes before the next
// robot is looked at.
void chain_damage(Game& game, int k) {
    for (int j = 1; j <= game.robot_count; ++j) {
        if (j == k) continue;
        const Robot& centre = game.robot(k);
        const double d = distance_to(game.robot(j), centre.x, centre.y);
        if (d >= destruction.radius) continue;
        const int damage = full_damage / divisor_at(destruction.bands, d);
        if (game.robot(j).alive()) damage_robot(game, j, damage, {DamageCause::explosion, k});
    }
}

}  // namespace

int damage_robot(Game& game, int k, int amount, DamageSource source) {
    Robot& robot = game.robot(k);
    if (!robot.alive()) {
        robot.armor = 0;
        return 0;
    }
    const std::int16_t before = robot.armor;
    const int left = robot.armor - amount;
    const int lost = robot.armor - (left < 0 ? 0 : left);
    robot.armor = static_cast<std::int16_t>(robot.armor - lost);
    count_damage(game, k, lost, source);
    if (game.observer != nullptr && robot.armor != before) {
        game.observer->robot_damaged(game, k, before, source);
    }
    if (robot.alive()) return lost;
    clear_bars(game, k);
    show_destruction(game, k);
    chain_damage(game, k);
    return lost;
}

void missile_burst(Game& game, int owner, double x, double y) {
    draw_explosion(game, missile_explosion, x, y);
    bool hit = false;
    for (int k = 1; k <= game.robot_count; ++k) {
        const double d = distance_to(game.robot(k), x, y);
        if (d >= missile_explosion.radius) continue;
        int divisor = divisor_at(missile_explosion.bands, d);
        if (k == owner) divisor *= 2;
        if (!game.robot(k).alive()) continue;
        const int lost =
            damage_robot(game, k, full_damage / divisor, {DamageCause::missile, owner});
        hit = hit || (k != owner && lost > 0);
    }
    if (hit) ++game.robot(owner).stats.missiles_hit;
}

void blast_at(Game& game, double x, double y, int firer) {
    draw_explosion(game, laser_explosion, x, y);
    bool hit = false;
    for (int k = 1; k <= game.robot_count; ++k) {
        if (k == firer) continue;
        const Robot& robot = game.robot(k);
        const double d = distance_to(robot, x, y);
        if (d >= laser_explosion.radius) continue;
        int divisor = divisor_at(laser_explosion.bands, d);
        if (robot.overburn && divisor > 1) --divisor;
        if (!robot.alive()) continue;
        hit = damage_robot(game, k, full_damage / divisor, {DamageCause::laser, firer}) > 0 || hit;
    }
    if (hit) ++game.robot(firer).stats.laser_hits;
}

}  // namespace vx
