#pragma once

#include <array>
#include <cstdint>

namespace vx {

// Where a generator stands in its stream, so that draws can be made again from there.
struct RandomPlace {
    std::array<std::uint64_t, 4> words{};
};

// The one random generator of the run: uniform whole numbers 0..n-1.
class Random {
  public:
    virtual ~Random() = default;
    virtual int next(int n) = 0;
    // Starts the stream of draws that belongs to match `stream` (0 before the first match), so
    // that a match's course depends on its number alone, not on what was drawn before it.
    virtual void begin_stream(std::uint64_t /*stream*/) {}
    // The generator's place, and a return to it. A generator without places (a script of
    // draws) goes on where it is.
    virtual RandomPlace place() const { return {}; }
    virtual void go_to(const RandomPlace& /*place*/) {}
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
    RandomPlace place() const override { return {{state_[0], state_[1], state_[2], state_[3]}}; }
    void go_to(const RandomPlace& place) override {
        for (std::size_t i = 0; i < 4; ++i)
            state_[i] = place.words[i];
    }
    std::uint64_t master_seed() const { return master_; }
    // The next raw 64-bit value.
    std::uint64_t next64();

  private:
    void seed_state(std::uint64_t seed);

    std::uint64_t master_;
    std::uint64_t state_[4];
};

}  // namespace vx
