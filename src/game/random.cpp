/*
 * Hashes the master seed and a stream number into one seed, expands that into four state words and
 * draws from them. begin_stream() replaces the whole state, so the same master and stream repeat
 * the same draws.
 */
#include "game/random.h"

#include <chrono>

namespace vx {

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int k) {
    // k must lie in 1..63: with 0 the right shift would be by 64, which is undefined.
    return (x << k) | (x >> (64 - k));
}

}  // namespace

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t stream_seed(std::uint64_t master, std::uint64_t stream) {
    std::uint64_t state = stream;
    std::uint64_t mixed = master ^ splitmix64(state);
    return splitmix64(mixed);
}

SeededRandom::SeededRandom(std::uint64_t master) : master_(master) {
    begin_stream(0);
}

std::uint64_t SeededRandom::clock_seed() {
    return static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

void SeededRandom::begin_stream(std::uint64_t stream) {
    seed_state(stream_seed(master_, stream));
}

void SeededRandom::seed_state(std::uint64_t seed) {
    for (std::uint64_t& word : state_)
        word = splitmix64(seed);
}

std::uint64_t SeededRandom::next64() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

// Lemire's multiply-and-reject: the high word of value * n is uniform in 0..n-1 once the low
// words that would favour some results are rejected.
int SeededRandom::next(int n) {
    // Returns without drawing, so the state does not move; this also keeps zero out of the modulo
    // below.
    if (n <= 1) return 0;
    const auto range = static_cast<std::uint64_t>(n);
    // This is 2^64 mod n by unsigned wraparound: for n = 10 it is 6, so low words 0..5 are
    // redrawn; a power of two gives 0 and rejects nothing.
    const std::uint64_t threshold = (0 - range) % range;
    for (;;) {
        const unsigned __int128 product = static_cast<unsigned __int128>(next64()) * range;
        if (static_cast<std::uint64_t>(product) >= threshold)
            return static_cast<int>(product >> 64);
    }
}

}  // namespace vx
