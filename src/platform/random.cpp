#include "platform/random.h"

#include <chrono>

namespace vx {

std::uint64_t SeededRandom::clock_seed() {
    return static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

int SeededRandom::next(int n) {
    if (n <= 1) return 0;
    // Rejection keeps every value equally likely.
    const std::uint64_t range = static_cast<std::uint64_t>(n);
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t value;
    do {
        value = engine_();
    } while (value >= limit);
    return static_cast<int>(value % range);
}

}  // namespace vx
