#include "sound/tone_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vx {
namespace {

constexpr int rate = 44100;
constexpr double latency = 15.0;
constexpr double sample_ms = 1000.0 / rate;

struct Tone {
    double start_ms;
    double length_ms;
    int hertz;
};

// The stretches of sound in the samples, as the moments they were switched at.
std::vector<Tone> sounding(const std::vector<std::int16_t>& samples, double first_ms) {
    std::vector<Tone> tones;
    std::size_t i = 0;
    while (i < samples.size()) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < samples.size() && samples[i] != 0)
            ++i;
        tones.push_back({first_ms + start * sample_ms, (i - start) * sample_ms, 0});
    }
    return tones;
}

// Renders `tones` in device buffers of `buffer` samples, asked for at the steady pace of the
// buffers with the given jitter, and finds them again in the samples.
void expect_each_tone(const std::vector<Tone>& tones, std::size_t buffer, double jitter_ms) {
    ToneTrack track(rate, 1000, latency);
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> out(buffer);
    const double buffer_ms = buffer * sample_ms;
    std::size_t next_tone = 0;
    bool on = false;
    for (int k = 0; all.size() * sample_ms < 200; ++k) {
        const double now = latency + k * buffer_ms + (k % 2 == 0 ? jitter_ms : -jitter_ms);
        // Every switch made before the device asks, as on the game's thread.
        while (next_tone < tones.size()) {
            const Tone& t = tones[next_tone];
            const double moment = on ? t.start_ms + t.length_ms : t.start_ms;
            if (moment > now) break;
            track.change(moment, on ? 0 : t.hertz);
            if (on) ++next_tone;
            on = !on;
        }
        track.render(out, now);
        all.insert(all.end(), out.begin(), out.end());
    }
    // The first buffer plays from the latency before it was asked for.
    const std::vector<Tone> heard = sounding(all, jitter_ms);
    ASSERT_EQ(heard.size(), tones.size()) << "buffer " << buffer;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_NEAR(heard[i].start_ms, tones[i].start_ms, 1.0) << i;
        EXPECT_NEAR(heard[i].length_ms, tones[i].length_ms, 1.0) << i;
    }
}

TEST(ToneTrack, EveryShortToneSoundsForItsOwnLength) {
    // A dozen laser shots (1000 Hz, 3 ms) at uneven spacings, then bursts' clicks (40 Hz, 4 ms)
    // close together: several tones in one buffer, and tones across buffer edges.
    std::vector<Tone> tones;
    double at = 5.0;
    for (int shot = 0; shot < 12; ++shot) {
        tones.push_back({at, 3.0, 1000});
        at += 3.0 + 1.5 + (shot % 4) * 2.3;
    }
    for (int click = 0; click < 5; ++click) {
        tones.push_back({at, 4.0, 40});
        at += 4.0 + 0.7 * (click + 1);
    }
    tones.push_back({at, 30.0, 1000});  // longer than a buffer
    // Buffers up to the latency long.
    for (const std::size_t buffer : {64u, 256u, 512u}) {
        expect_each_tone(tones, buffer, 0.0);
    }
    expect_each_tone(tones, 256, 2.0);  // the device does not ask at exact moments
}

TEST(ToneTrack, ToneSwitchedAgainGoesOnWithoutABreakAndAtItsPitch) {
    ToneTrack track(8000, 100, latency);
    track.change(latency, 1000);        // 8 samples a period
    track.change(latency + 0.5, 1000);  // the laser's tone is started twice
    track.change(latency + 2.0, 0);
    std::vector<std::int16_t> out(24);
    track.render(out, 2 * latency);
    const std::vector<std::int16_t> high(4, 100), low(4, -100);
    std::vector<std::int16_t> wanted;
    for (const auto* part : {&high, &low, &high, &low})
        wanted.insert(wanted.end(), part->begin(), part->end());
    wanted.resize(24, 0);
    EXPECT_EQ(out, wanted);
}

TEST(ToneTrack, ABufferAskedForFarFromTheLastStartsAfresh) {
    ToneTrack track(8000, 100, latency);
    std::vector<std::int16_t> out(8);
    track.render(out, 100.0);            // plays 85.0 .. 86.0
    track.change(500.0, 1000);           // long after: the device was stopped meanwhile
    track.render(out, 500.0 + latency);  // plays 500.0 .. 501.0
    EXPECT_EQ(out, std::vector<std::int16_t>({100, 100, 100, 100, -100, -100, -100, -100}));
}

}  // namespace
}  // namespace vx
