#pragma once

namespace vx {

struct Game;
struct Robot;

// What a scan reports when it found nothing; real findings lie strictly below the limit.
constexpr double nothing_found = 5000.0;
constexpr double finding_limit = 2000.0;

// The turret's direction in radians, clockwise from up, brought once into 0..2pi.
double scan_direction(const Robot& robot);
// Bearing from one robot to another, radians 0..2pi clockwise from up; 0 for the same spot.
double bearing(const Robot& from, const Robot& to);
// Whether a bearing lies within `arc` radians either side of `direction`, across the 0/2pi seam.
bool in_arc(double bearing, double direction, double arc);

// The three scans. Each sets robot r's scan_distance to the nearest live robot it looked at
// (nothing_found when none) and costs one tick of delay.
// ENEMY: the number of live robots inside the arc no farther than missile_range.
int enemy_scan(Game& game, int r);
// RANGE< / RANGE>: the nearest robot in any direction, wrecks included.
double range_scan(Game& game, int r);
// SCAN< / SCAN>: the nearest live robot inside the arc, at any distance.
double arc_scan(Game& game, int r);

}  // namespace vx
