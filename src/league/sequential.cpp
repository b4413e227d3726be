#include "league/sequential.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// At most this share of the capital (scaled by the distance to the scale's end) on one bet.
constexpr double most_bet = 0.75;
constexpr int steps = 2000;  // candidates: every 1/steps of the 0..1 scale

double scaled(double x) {
    return (x + 1) / 2;
}

}  // namespace

ConfidenceSequence::ConfidenceSequence(const std::vector<double>& extra, double alpha)
    : alpha_(alpha) {
    std::vector<double> means;
    for (int k = 0; k <= steps; ++k)
        means.push_back(static_cast<double>(k) / steps);
    for (const double x : extra)
        means.push_back(scaled(x));
    std::sort(means.begin(), means.end());
    for (const double m : means)
        candidates_.push_back({m, 0.0, 0.0});
}

void ConfidenceSequence::add(double observation) {
    const double y = scaled(std::clamp(observation, -1.0, 1.0));
    const double t = static_cast<double>(count_ + 1);
    const double variance = squares_ / t;
    const double bet = std::sqrt(2 * std::log(2 / alpha_) / (variance * t * std::log(1 + t)));
    for (Candidate& c : candidates_) {
        const double up = c.mean > 0 ? std::min(bet, most_bet / c.mean) : bet;
        const double down = c.mean < 1 ? std::min(bet, most_bet / (1 - c.mean)) : bet;
        c.log_up += std::log1p(up * (y - c.mean));
        c.log_down += std::log1p(-down * (y - c.mean));
    }
    ++count_;
    sum_ += observation;
    scaled_sum_ += y;
    const double running_mean = (0.5 + scaled_sum_) / (t + 1);
    squares_ += (y - running_mean) * (y - running_mean);
}

bool ConfidenceSequence::ruled_out(const Candidate& c) const {
    // Half the capital on each side: ruled out when the larger half reaches 1/alpha.
    return std::max(c.log_up, c.log_down) + std::log(0.5) >= std::log(1 / alpha_);
}

Interval ConfidenceSequence::interval() const {
    Interval kept{1.0, -1.0};
    for (const Candidate& c : candidates_) {
        if (ruled_out(c)) continue;
        kept.low = std::min(kept.low, 2 * c.mean - 1);
        kept.high = std::max(kept.high, 2 * c.mean - 1);
    }
    if (kept.low > kept.high) return {mean(), mean()};
    return kept;
}

bool ConfidenceSequence::excludes(double m) const {
    const double y = scaled(m);
    const auto it = std::min_element(candidates_.begin(), candidates_.end(),
                                     [y](const Candidate& a, const Candidate& b) {
                                         return std::fabs(a.mean - y) < std::fabs(b.mean - y);
                                     });
    return ruled_out(*it);
}

}  // namespace vx
