#pragma once

#include <functional>
#include <vector>

#include "league/standings.h"

namespace vx {

// One number per robot fitted to pairwise results (a draw counts half): the chance that a
// beats b is s_a / (s_a + s_b). Fitted to the duels it is the Bradley-Terry model; fitted to who
// finished before whom in the melees, the Plackett-Luce model of finishing orders, whose every
// pair follows that same rule.
struct RatingFit {
    // 400 * log10(s), centred on 0: 400 points more are odds of 10 to 1.
    std::vector<double> rating;
    // How far the fitted chances miss the observed rates: the root mean square over pairs, in
    // points, and Pearson's chi-square with its degrees of freedom and upper tail.
    double misfit_points = 0.0;
    double chi_square = 0.0;
    int degrees = 0;
    double p_value = 1.0;
    bool fitted = false;  // some pair has results

    // The misfit is both real (p below 1%) and large (5 points or more): no single number
    // describes the pool.
    bool one_dimensional() const { return degrees == 0 || p_value >= 0.01 || misfit_points < 5; }
};

// Fits the ratings to the pairwise results `score(a, b)` of robots 0..n-1.
RatingFit fit_ratings(int n, const std::function<const Score&(int, int)>& score);

// The upper tail of the chi-square distribution with `degrees` degrees of freedom.
double chi_square_tail(double x, int degrees);

}  // namespace vx
