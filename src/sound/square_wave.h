#pragma once

#include <cstdint>
#include <span>

namespace vx {

// A square wave that keeps its phase from one buffer to the next, so a tone has no clicks at the
// buffer edges.
class SquareWave {
  public:
    // Fills `out` with `hertz` at `sample_rate`, `amplitude` high and low; silence for hertz <= 0.
    void fill(std::span<std::int16_t> out, int hertz, int sample_rate, std::int16_t amplitude);

  private:
    double phase_ = 0.0;  // 0..1 within one period
};

}  // namespace vx
