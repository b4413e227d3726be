#include "league/melee_spread.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// A melee of the robot as the fit sees it: which opponents were there, whether it won, and how
// often that came about.
struct Melee {
    std::vector<int> terms;  // 0 for the constant, then 1 + the opponent's column
    double won = 0.0;
    double times = 0.0;
};

// A generalised inverse of the symmetric matrix `a` (k by k), by Gauss-Jordan elimination that
// passes over every column dependent on those before (a design always seats f - 1 opponents, so
// their columns sum to the constant's): the dropped rows and columns are 0.
std::vector<double> generalised_inverse(std::vector<double> a, std::size_t k) {
    std::vector<double> inverse(k * k, 0.0);
    for (std::size_t i = 0; i < k; ++i)
        inverse[i * k + i] = 1.0;
    std::vector<bool> kept(k, false);
    for (std::size_t c = 0; c < k; ++c) {
        const double scale = std::max(1.0, std::fabs(a[c * k + c]));
        if (std::fabs(a[c * k + c]) <= 1e-9 * scale) continue;
        kept[c] = true;
        const double pivot = a[c * k + c];
        for (std::size_t j = 0; j < k; ++j) {
            a[c * k + j] /= pivot;
            inverse[c * k + j] /= pivot;
        }
        for (std::size_t r = 0; r < k; ++r) {
            if (r == c) continue;
            const double f = a[r * k + c];
            if (f == 0.0) continue;
            for (std::size_t j = 0; j < k; ++j) {
                a[r * k + j] -= f * a[c * k + j];
                inverse[r * k + j] -= f * inverse[c * k + j];
            }
        }
    }
    for (std::size_t r = 0; r < k; ++r)
        for (std::size_t j = 0; j < k; ++j)
            if (!kept[r] || !kept[j]) inverse[r * k + j] = 0.0;
    return inverse;
}

}  // namespace

double melee_spread_ratio(int robot, int pool_size,
                          const std::map<MeleeOrder, std::uint64_t>& orders) {
    // The robot's melees, an opponent's column where it first appears.
    std::vector<int> column(static_cast<std::size_t>(pool_size), -1);
    std::map<std::pair<std::vector<int>, bool>, double> seen;
    int columns = 0;
    for (const auto& [order, times] : orders) {
        const auto mine = std::find_if(order.begin(), order.end(),
                                       [&](const auto& entry) { return entry.second == robot; });
        if (mine == order.end()) continue;
        const bool won =
            mine->first == 1 && std::count_if(order.begin(), order.end(),
                                              [](const auto& e) { return e.first == 1; }) == 1;
        std::vector<int> terms{0};
        for (const auto& [place, other] : order) {
            if (other == robot) continue;
            int& c = column[static_cast<std::size_t>(other)];
            if (c < 0) c = ++columns;
            terms.push_back(c);
        }
        std::sort(terms.begin(), terms.end());
        seen[{terms, won}] += static_cast<double>(times);
    }
    const auto k = static_cast<std::size_t>(columns + 1);
    std::vector<Melee> melees;
    double count = 0.0;
    double wins = 0.0;
    for (const auto& [key, times] : seen) {
        melees.push_back({key.first, key.second ? 1.0 : 0.0, times});
        count += times;
        wins += key.second ? times : 0.0;
    }
    if (count == 0.0 || wins == 0.0 || wins == count) return 1.0;
    // The normal equations of wins on the opponents present.
    std::vector<double> normal(k * k, 0.0);
    std::vector<double> right(k, 0.0);
    for (const Melee& m : melees) {
        for (const int i : m.terms) {
            right[static_cast<std::size_t>(i)] += m.times * m.won;
            for (const int j : m.terms)
                normal[static_cast<std::size_t>(i) * k + static_cast<std::size_t>(j)] += m.times;
        }
    }
    const std::vector<double> inverse = generalised_inverse(normal, k);
    std::vector<double> beta(k, 0.0);
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = 0; j < k; ++j)
            beta[i] += inverse[i * k + j] * right[j];
    // The terms the fit tells apart (the constant alone where every melee held the same
    // opponents), and the melees left over them.
    double terms = 0.0;
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = 0; j < k; ++j)
            terms += inverse[i * k + j] * normal[j * k + i];
    if (terms < 1.5 || count < terms + static_cast<double>(spare_melees)) return 1.0;
    double left = 0.0;
    for (const Melee& m : melees) {
        double fitted = 0.0;
        double leverage = 0.0;
        for (const int i : m.terms) {
            fitted += beta[static_cast<std::size_t>(i)];
            for (const int j : m.terms)
                leverage += inverse[static_cast<std::size_t>(i) * k + static_cast<std::size_t>(j)];
        }
        if (leverage >= 1.0 - 1e-9) continue;
        left += m.times * (m.won - fitted) * (m.won - fitted) / (1.0 - leverage);
    }
    const double mean = wins / count;
    // The spread of the wins around their mean, by the same rule with the constant alone.
    const double whole = count * mean * (1.0 - mean) / (1.0 - 1.0 / count);
    return std::min(1.0, std::sqrt(left / whole));
}

}  // namespace vx
