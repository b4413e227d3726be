#pragma once

#include <cstdint>
#include <random>

namespace vx {

// The one random generator of the run: uniform whole numbers 0..n-1.
class Random {
public:
    virtual ~Random() = default;
    virtual int next(int n) = 0;
};

class SeededRandom : public Random {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    // Seeded from the clock, as every run is.
    static std::uint64_t clock_seed();
    int next(int n) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace vx
