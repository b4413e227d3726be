#pragma once

#include <cstdint>
#include <optional>

#include "sound/speaker.h"
#include "sound/tone_track.h"

namespace vx {

// The speaker as a square wave on the sound card. Every tone and silence is stamped with the
// steady clock and played a fixed short latency later, so short tones keep their lengths. The
// audio device is opened at the first tone; without one the speaker stays silent.
class SdlSpeaker : public Speaker {
  public:
    SdlSpeaker() = default;
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void sound(int hertz) override;
    void nosound() override;
    // Whether tones reach a sound device: known after the first tone.
    bool audible() const { return state_ == State::open; }

  private:
    bool open_device();
    void change(int hertz);
    static void play(void* self, std::uint8_t* stream, int bytes);

    enum class State { closed, open, unavailable };
    State state_ = State::closed;
    std::uint32_t device_ = 0;
    std::optional<ToneTrack> track_;  // shared with the audio thread under the device's lock
};

}  // namespace vx
