// The engine's own trigonometry against the C library's, on the arguments the engine gives them:
// atan of the ratios a scan's bearing takes (|dy| / |dx| of two arena points), a whole scan of
// five robots, and sin and cos of a whole-degree heading.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "exec/scan.h"
#include "fakes/fakes.h"
#include "fakes/robots.h"
#include "lang/angles.h"
#include "physics/geometry.h"
#include "physics/trig.h"

namespace vx {
namespace {

std::vector<double> bearing_ratios() {
    std::mt19937_64 bits(7);
    std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
    std::vector<double> ratios(4096);
    for (double& r : ratios)
        r = std::fabs(coordinate(bits) - coordinate(bits)) /
            std::fabs(coordinate(bits) - coordinate(bits));
    return ratios;
}

template <double (*atan)(double)>
void bench_atan(benchmark::State& state) {
    const std::vector<double> ratios = bearing_ratios();
    for (auto _ : state) {
        for (double r : ratios)
            benchmark::DoNotOptimize(atan(r));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ratios.size()));
}

double c_library_atan(double x) {
    return std::atan(x);
}

BENCHMARK(bench_atan<trig::atan>)->Name("atan/own");
BENCHMARK(bench_atan<c_library_atan>)->Name("atan/c_library");

// ENEMY as the engine played it with the C library's atan: every robot's exact bearing.
double library_bearing(const Robot& from, const Robot& to) {
    const double dx = std::fabs(to.x - from.x);
    const double dy = std::fabs(to.y - from.y);
    if (dx == 0.0) return to.y > from.y ? 3.1415926535 : 0.0;
    if (to.y == from.y) return to.x > from.x ? 1.57079632675 : 4.71238898025;
    const double b = std::atan(dy / dx);
    if (to.x > from.x) return to.y > from.y ? 1.57079632675 + b : 1.57079632675 - b;
    return to.y < from.y ? 4.71238898025 + b : 4.71238898025 - b;
}

int library_enemy_scan(Game& game, int r) {
    Robot& scanner = game.robot(r);
    const double direction = scan_direction(scanner);
    const double arc = radians(scanner.scan_arc);
    scanner.scan_distance = nothing_found;
    int count = 0;
    for (int k = 1; k <= game.robot_count; ++k) {
        const Robot& other = game.robot(k);
        if (k == r || !other.alive()) continue;
        if (!in_arc(library_bearing(scanner, other), direction, arc)) continue;
        const double d = distance(scanner.x, scanner.y, other.x, other.y);
        if (d < scanner.scan_distance) scanner.scan_distance = d;
        if (d <= scanner.missile_range) ++count;
    }
    scanner.delay_ticks = static_cast<std::uint8_t>(scanner.delay_ticks + 1);
    return count;
}

// Six robots at random places; robot 1 scans with its turret at each whole degree in turn.
template <int (*scan)(Game&, int)>
void bench_scan(benchmark::State& state) {
    fake::World w;
    std::mt19937_64 bits(7);
    std::uniform_real_distribution<double> place(0.0, 1000.0);
    for (int r = 1; r <= 6; ++r)
        fake::put_robot(w.game, r, place(bits), place(bits));
    Robot& scanner = w.game.robot(1);
    scanner.scan_arc = 20;
    int found = 0;
    for (auto _ : state) {
        for (int d = 0; d < 360; ++d) {
            scanner.heading = static_cast<std::int16_t>(d);
            scanner.delay_ticks = 0;
            found += scan(w.game, 1);
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 360);
}

BENCHMARK(bench_scan<enemy_scan>)->Name("enemy_scan/own");
BENCHMARK(bench_scan<library_enemy_scan>)->Name("enemy_scan/c_library");

// A heading plus a turret offset, as a missile's launch takes it.
template <bool own>
void bench_heading(benchmark::State& state) {
    std::vector<int> degrees(4096);
    std::mt19937_64 bits(7);
    for (int& d : degrees)
        d = static_cast<int>(bits() % 720);
    for (auto _ : state) {
        for (int d : degrees) {
            if constexpr (own) {
                const UnitVector v = heading_vector(d);
                benchmark::DoNotOptimize(v.sin);
                benchmark::DoNotOptimize(v.cos);
            } else {
                benchmark::DoNotOptimize(std::sin(radians(d)));
                benchmark::DoNotOptimize(std::cos(radians(d)));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(degrees.size()));
}

BENCHMARK(bench_heading<true>)->Name("heading_vector/own");
BENCHMARK(bench_heading<false>)->Name("heading_vector/c_library");

}  // namespace
}  // namespace vx
