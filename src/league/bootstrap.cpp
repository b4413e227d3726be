#include "league/bootstrap.h"

#include <algorithm>

#include "game/random.h"

namespace vx {

Interval bootstrap_interval(const std::vector<Score>& groups, std::uint64_t seed,
                            std::uint64_t stream) {
    std::vector<const Score*> played;
    for (const Score& g : groups)
        if (g.played > 0) played.push_back(&g);
    if (played.empty()) return {0.0, 1.0};
    SeededRandom random(seed);
    random.begin_stream(stream);
    std::vector<double> means(bootstrap_resamples);
    for (double& mean : means) {
        double total = 0.0;
        for (const Score* g : played) {
            // Halves of the smoothed results: wins + 1/2, then draws, then losses + 1/2.
            const int wins = 2 * static_cast<int>(g->wins) + 1;
            const int draws_end = wins + 2 * static_cast<int>(g->draws);
            const int choices = 2 * static_cast<int>(g->played) + 2;
            std::uint64_t halves = 0;
            for (std::uint64_t k = 0; k < g->played; ++k) {
                const int x = random.next(choices);
                halves += x < wins ? 2 : x < draws_end ? 1 : 0;
            }
            total += static_cast<double>(halves) / (2.0 * static_cast<double>(g->played));
        }
        mean = total / static_cast<double>(played.size());
    }
    std::sort(means.begin(), means.end());
    constexpr auto low = static_cast<std::size_t>(bootstrap_resamples * 0.025);
    constexpr auto high = static_cast<std::size_t>(bootstrap_resamples * 0.975) - 1;
    return {means[low], means[high]};
}

}  // namespace vx
