#include "exec/scan.h"

#include <cmath>
#include <optional>

#include "exec/statement.h"
#include "game/game.h"
#include "lang/angles.h"
#include "physics/geometry.h"

namespace vx {

namespace {

constexpr double half_pi = 1.57079632675;
constexpr double three_half_pi = 4.71238898025;
constexpr double two_pi = 6.283185307;

double robot_distance(const Robot& a, const Robot& b) {
    return distance(a.x, a.y, b.x, b.y);
}

bool other_live_robot(const Game& game, int r, int k) {
    return k != r && game.robot(k).alive();
}

// The turret's direction and the half-width of the arc, both in radians.
struct Arc {
    double direction;
    double half_width;
};

Arc turret_arc(const Robot& scanner) {
    return {scan_direction(scanner), radians(scanner.scan_arc)};
}

// The bearing as bearing() computes it, from an atan of few ulps' error: within this many
// radians of bearing()'s value.
constexpr double estimate_reach = 0x1p-40;

double bearing_estimate(double dx, double dy, const Robot& from, const Robot& to) {
    const double b = trig::atan_estimate(dy / dx);
    if (to.x > from.x) return to.y > from.y ? half_pi + b : half_pi - b;
    return to.y < from.y ? three_half_pi + b : three_half_pi - b;
}

// in_arc() for every bearing from `low` to `high`, when it is the same for all of them. The
// rounded difference from the direction grows with the distance on each side of it, so the ends
// decide.
std::optional<bool> in_arc_throughout(double low, double high, const Arc& arc) {
    const double to_low = std::abs(low - arc.direction);
    const double to_high = std::abs(high - arc.direction);
    if (low <= arc.direction && arc.direction <= high) {
        if (to_low <= arc.half_width && to_high <= arc.half_width) return true;
        return std::nullopt;
    }
    const auto region = [&](double difference) {
        if (difference <= arc.half_width) return 0;
        return difference >= two_pi - arc.half_width ? 2 : 1;
    };
    if (region(to_low) != region(to_high)) return std::nullopt;
    return region(to_low) != 1;
}

// Exactly in_arc(bearing(...)), but the bearing's last bits are computed only when a robot lies
// on the very edge of the arc.
bool inside(const Arc& arc, const Robot& scanner, const Robot& other) {
    const double dx = std::abs(other.x - scanner.x);
    const double dy = std::abs(other.y - scanner.y);
    if (dx != 0.0 && other.y != scanner.y) {
        const double estimate = bearing_estimate(dx, dy, scanner, other);
        const std::optional<bool> sure =
            in_arc_throughout(estimate - estimate_reach, estimate + estimate_reach, arc);
        if (sure) return *sure;
    }
    return in_arc(bearing(scanner, other), arc.direction, arc.half_width);
}

}  // namespace

double scan_direction(const Robot& robot) {
    double degrees = robot.heading + robot.shift;
    if (degrees < 0.0) degrees += 360.0;
    if (degrees >= 360.0) degrees -= 360.0;
    return radians(degrees);
}

double bearing(const Robot& from, const Robot& to) {
    const double dx = std::abs(to.x - from.x);
    const double dy = std::abs(to.y - from.y);
    if (dx == 0.0) return to.y > from.y ? arena_pi : 0.0;
    if (to.y == from.y) return to.x > from.x ? half_pi : three_half_pi;
    const double b = trig::atan(dy / dx);
    if (to.x > from.x) return to.y > from.y ? half_pi + b : half_pi - b;
    return to.y < from.y ? three_half_pi + b : three_half_pi - b;
}

bool in_arc(double bearing, double direction, double arc) {
    const double difference = std::abs(bearing - direction);
    return difference <= arc || difference >= two_pi - arc;
}

int enemy_scan(Game& game, int r) {
    Robot& scanner = game.robot(r);
    const Arc arc = turret_arc(scanner);
    scanner.scan_distance = nothing_found;
    int count = 0;
    for (int k = 1; k <= game.robot_count; ++k) {
        if (!other_live_robot(game, r, k)) continue;
        const Robot& other = game.robot(k);
        if (!inside(arc, scanner, other)) continue;
        const double d = robot_distance(scanner, other);
        if (d < scanner.scan_distance) scanner.scan_distance = d;
        if (d <= scanner.missile_range) ++count;
    }
    add_delay(scanner, 1);
    return count;
}

double range_scan(Game& game, int r) {
    Robot& scanner = game.robot(r);
    double nearest = nothing_found;
    scanner.scan_distance = nothing_found;
    for (int k = 1; k <= game.robot_count; ++k) {
        if (k == r) continue;
        const Robot& other = game.robot(k);
        const double d = robot_distance(scanner, other);
        if (d < scanner.scan_distance && other.alive()) scanner.scan_distance = d;
        if (d < nearest) nearest = d;  // wrecks count as obstacles here
    }
    add_delay(scanner, 1);
    return nearest;
}

double arc_scan(Game& game, int r) {
    Robot& scanner = game.robot(r);
    const Arc arc = turret_arc(scanner);
    // The finding and scan_distance follow the same robots, so one value serves both.
    double nearest = nothing_found;
    for (int k = 1; k <= game.robot_count; ++k) {
        if (!other_live_robot(game, r, k)) continue;
        const Robot& other = game.robot(k);
        if (!inside(arc, scanner, other)) continue;
        const double d = robot_distance(scanner, other);
        if (d < nearest) nearest = d;
    }
    scanner.scan_distance = nearest;
    add_delay(scanner, 1);
    return nearest;
}

}  // namespace vx
