#pragma once

#include <atomic>
#include <cstdint>

#include "platform/speaker.h"
#include "platform/square_wave.h"

namespace vx {

// The speaker as a square wave on the sound card. The audio device is opened at the first tone;
// without one the speaker stays silent.
class SdlSpeaker : public Speaker {
  public:
    SdlSpeaker() = default;
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void sound(int hertz) override;
    void nosound() override { hertz_.store(0); }
    // Whether tones reach a sound device: known after the first tone.
    bool audible() const { return state_ == State::open; }

  private:
    bool open_device();
    static void play(void* self, std::uint8_t* stream, int bytes);

    enum class State { closed, open, unavailable };
    State state_ = State::closed;
    std::uint32_t device_ = 0;
    int sample_rate_ = 0;
    std::atomic<int> hertz_{0};
    SquareWave wave_;  // used on the audio thread only
};

}  // namespace vx
