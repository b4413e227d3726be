#include "sound/tone_track.h"

#include <algorithm>
#include <cmath>

namespace vx {

ToneTrack::ToneTrack(int sample_rate, std::int16_t amplitude, double latency_ms)
    : sample_rate_(sample_rate), amplitude_(amplitude), latency_ms_(latency_ms) {}

void ToneTrack::change(double at_ms, int hertz) {
    if (count_ == capacity) {
        // Nobody renders: only the latest state matters.
        changes_[(first_ + count_ - 1) % capacity] = {at_ms, hertz};
        return;
    }
    changes_[(first_ + count_) % capacity] = {at_ms, hertz};
    ++count_;
}

void ToneTrack::start_buffer(double now_ms) {
    // Buffers follow one another without a gap or an overlap, so that tones keep their lengths;
    // when the device's calls drift too far from the clock, the track starts afresh.
    const double wanted = now_ms - latency_ms_;
    if (!started_ || std::abs(next_ms_ - wanted) > latency_ms_ / 2) next_ms_ = wanted;
    started_ = true;
}

double ToneTrack::sample_of(double at_ms) const {
    return std::max(0.0, std::ceil((at_ms - next_ms_) * sample_rate_ / 1000.0));
}

void ToneTrack::render(std::span<std::int16_t> out, double now_ms) {
    start_buffer(now_ms);
    const auto samples = static_cast<double>(out.size());
    std::size_t done = 0;
    for (;;) {
        // Up to the next change that falls inside this buffer, or to its end.
        const bool changes = count_ > 0 && sample_of(changes_[first_].at_ms) < samples;
        const std::size_t until =
            changes ? std::max(done, static_cast<std::size_t>(sample_of(changes_[first_].at_ms)))
                    : out.size();
        wave_.fill(out.subspan(done, until - done), hertz_, sample_rate_, amplitude_);
        done = until;
        if (!changes) break;
        hertz_ = changes_[first_].hertz;
        first_ = (first_ + 1) % capacity;
        --count_;
    }
    next_ms_ += samples * 1000.0 / sample_rate_;
}

}  // namespace vx
