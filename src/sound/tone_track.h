#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/square_wave.h"

namespace vx {

// Speaker tones switched on and off at known moments, rendered into samples a fixed latency
// later: a tone of a few milliseconds keeps its own length whatever the size of the audio
// buffers, and a buffer may hold several tones.
class ToneTrack {
  public:
    ToneTrack(int sample_rate, std::int16_t amplitude, double latency_ms);

    // From `at_ms` on, a tone of `hertz` (0 or less: silence). Moments come in order.
    void change(double at_ms, int hertz);
    // Fills `out` with what sounds from `latency_ms` before `now_ms` on, going on from the end of
    // the previous buffer as long as that is close to it.
    void render(std::span<std::int16_t> out, double now_ms);

  private:
    struct Change {
        double at_ms = 0;
        int hertz = 0;
    };
    // Room for the changes of many buffers; a track that nobody renders keeps its latest change.
    static constexpr std::size_t capacity = 512;

    void start_buffer(double now_ms);
    // The sample of the coming buffer at which a change takes effect: 0 for the past, and past
    // the buffer's end for a change that belongs to a later one.
    double sample_of(double at_ms) const;

    int sample_rate_;
    std::int16_t amplitude_;
    double latency_ms_;
    std::array<Change, capacity> changes_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    bool started_ = false;
    double next_ms_ = 0;  // the moment of the next sample
    int hertz_ = 0;
    SquareWave wave_;
};

}  // namespace vx
