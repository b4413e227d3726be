#include "sound/sdl_speaker.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>

#include "platform/stopwatch.h"

namespace vx {

namespace {

constexpr int wanted_rate = 44100;
constexpr std::uint16_t buffer_samples = 256;  // about 6 ms
// Tones sound this long after they are switched, or two buffers if the device's are larger: every
// change is then known when the buffer that plays it is filled.
constexpr double least_latency_ms = 15.0;
constexpr std::int16_t loudness = 3000;

// Sound libraries complain on standard error when a machine has no sound card; the game is simply
// silent then, and such lines would break into the status rows on the terminal.
class QuietStandardError {
  public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_;
};

}  // namespace

SdlSpeaker::~SdlSpeaker() {
    if (state_ != State::open) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::sound(int hertz) {
    if (state_ == State::closed) state_ = open_device() ? State::open : State::unavailable;
    change(hertz);
}

void SdlSpeaker::nosound() {
    change(0);
}

void SdlSpeaker::change(int hertz) {
    if (state_ != State::open) return;
    SDL_LockAudioDevice(device_);
    track_->change(steady_stopwatch().now_ms(), hertz);
    SDL_UnlockAudioDevice(device_);
}

bool SdlSpeaker::open_device() {
    QuietStandardError quiet;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = wanted_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = buffer_samples;
    want.callback = &SdlSpeaker::play;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const double two_buffers_ms = 2000.0 * have.samples / have.freq;
    track_.emplace(have.freq, loudness, std::max(least_latency_ms, two_buffers_ms));
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSpeaker::play(void* self, std::uint8_t* stream, int bytes) {
    auto& speaker = *static_cast<SdlSpeaker*>(self);
    std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
    speaker.track_->render(samples, steady_stopwatch().now_ms());
}

}  // namespace vx
