#include "league/rating.h"

#include <cmath>

namespace vx {

namespace {

// Half a win each way keeps a robot that won or lost everything at a finite strength.
constexpr double prior_score = 0.5;
constexpr int most_iterations = 10000;
constexpr double converged = 1e-10;

double observed(const Score& s) {
    return static_cast<double>(s.wins) + 0.5 * static_cast<double>(s.draws);
}

}  // namespace

double chi_square_tail(double x, int degrees) {
    if (degrees <= 0) return 1.0;
    if (x <= 0) return 1.0;
    // Upper regularised incomplete gamma Q(k/2, x/2): series below, continued fraction above.
    const double a = 0.5 * degrees;
    const double y = 0.5 * x;
    const double log_front = a * std::log(y) - y - std::lgamma(a);
    if (y < a + 1) {
        double term = 1.0 / a;
        double total = term;
        for (int k = 1; k < 1000 && term > total * 1e-15; ++k) {
            term *= y / (a + k);
            total += term;
        }
        return std::max(0.0, 1.0 - total * std::exp(log_front));
    }
    double b = y + 1 - a;
    double c = 1e300;
    double d = 1 / b;
    double h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < 1e-300) d = 1e-300;
        c = b + an / c;
        if (std::fabs(c) < 1e-300) c = 1e-300;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-15) break;
    }
    return std::exp(log_front) * h;
}

RatingFit fit_ratings(int n, const std::function<const Score&(int, int)>& score) {
    const auto un = static_cast<std::size_t>(n);
    std::vector<double> games(un * un, 0.0);
    std::vector<double> won(un, 0.0);
    RatingFit fit;
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            if (a == b || score(a, b).played == 0) continue;
            games[static_cast<std::size_t>(a * n + b)] =
                static_cast<double>(score(a, b).played) + 2 * prior_score;
            won[static_cast<std::size_t>(a)] += observed(score(a, b)) + prior_score;
            fit.fitted = true;
        }
    }
    std::vector<double> s(un, 1.0);
    for (int it = 0; it < most_iterations && fit.fitted; ++it) {
        double change = 0.0;
        std::vector<double> next(un, 1.0);
        for (int a = 0; a < n; ++a) {
            double denominator = 0.0;
            for (int b = 0; b < n; ++b) {
                const double g = games[static_cast<std::size_t>(a * n + b)];
                if (g > 0)
                    denominator +=
                        g / (s[static_cast<std::size_t>(a)] + s[static_cast<std::size_t>(b)]);
            }
            if (denominator > 0)
                next[static_cast<std::size_t>(a)] = won[static_cast<std::size_t>(a)] / denominator;
        }
        double log_mean = 0.0;
        for (const double v : next)
            log_mean += std::log(v);
        const double scale = std::exp(log_mean / n);
        for (int a = 0; a < n; ++a) {
            const double v = next[static_cast<std::size_t>(a)] / scale;
            change = std::max(change, std::fabs(std::log(v / s[static_cast<std::size_t>(a)])));
            s[static_cast<std::size_t>(a)] = v;
        }
        if (change < converged) break;
    }
    fit.rating.resize(un);
    for (int a = 0; a < n; ++a)
        fit.rating[static_cast<std::size_t>(a)] = 400 * std::log10(s[static_cast<std::size_t>(a)]);
    double squares = 0.0;
    int pairs = 0;
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
            const Score& sc = score(a, b);
            if (sc.played == 0) continue;
            const double p = s[static_cast<std::size_t>(a)] /
                             (s[static_cast<std::size_t>(a)] + s[static_cast<std::size_t>(b)]);
            const double o = sc.rate();
            squares += (o - p) * (o - p);
            fit.chi_square += static_cast<double>(sc.played) * (o - p) * (o - p) / (p * (1 - p));
            ++pairs;
        }
    }
    if (pairs > 0) fit.misfit_points = 100 * std::sqrt(squares / pairs);
    fit.degrees = pairs - (n - 1);
    if (fit.degrees < 0) fit.degrees = 0;
    fit.p_value = chi_square_tail(fit.chi_square, fit.degrees);
    return fit;
}

}  // namespace vx
