#include "sound/square_wave.h"

#include <algorithm>

namespace vx {

void SquareWave::fill(std::span<std::int16_t> out, int hertz, int sample_rate,
                      std::int16_t amplitude) {
    if (hertz <= 0 || sample_rate <= 0) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        phase_ = 0.0;
        return;
    }
    const double step = static_cast<double>(hertz) / sample_rate;
    const auto low = static_cast<std::int16_t>(-amplitude);
    for (std::int16_t& sample : out) {
        sample = phase_ < 0.5 ? amplitude : low;
        phase_ += step;
        phase_ -= static_cast<long long>(phase_);
    }
}

}  // namespace vx
