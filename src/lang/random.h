#pragma once

#include <cstdint>

namespace vx {

// The one random generator of the run: uniform whole numbers 0..n-1.
class Random {
  public:
    virtual ~Random() = default;
    virtual int next(int n) = 0;
    // Starts the stream of draws that belongs to match `stream` (0 before the first match), so
    // that a match's course depends on its number alone, not on what was drawn before it.
    virtual void begin_stream(std::uint64_t /*stream*/) {}
};

// SplitMix64: one step from `state`, which it advances. Used to spread seeds.
std::uint64_t splitmix64(std::uint64_t& state);

// The seed of stream `stream` of a run whose master seed is `master`.
std::uint64_t stream_seed(std::uint64_t master, std::uint64_t stream);

// xoshiro256** seeded through SplitMix64; every value of a run follows from its master seed, the
// stream and this code alone (no standard-library distribution is involved).
class SeededRandom : public Random {
  public:
    // Starts on stream 0 of `master`.
    explicit SeededRandom(std::uint64_t master);
    // A master seed taken from the clock, as a run without a chosen seed uses.
    static std::uint64_t clock_seed();

    int next(int n) override;
    void begin_stream(std::uint64_t stream) override;
    std::uint64_t master_seed() const { return master_; }
    // The next raw 64-bit value.
    std::uint64_t next64();

  private:
    void seed_state(std::uint64_t seed);

    std::uint64_t master_;
    std::uint64_t state_[4];
};

}  // namespace vx
