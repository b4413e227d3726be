#include "sound/sdl_speaker.h"

#include <gtest/gtest.h>

#include "fakes/scoped_env.h"

namespace vx {
namespace {

TEST(SdlSpeaker, PlaysOnASoundDeviceAndIsSilentWithoutOne) {
    struct Case {
        const char* audio_driver;
        bool audible;
    };
    // SDL's dummy device takes samples and plays nothing; an unknown driver means no device.
    for (const Case& c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
        fake::ScopedEnv audio("SDL_AUDIODRIVER", c.audio_driver);
        SdlSpeaker speaker;
        EXPECT_FALSE(speaker.audible()) << "nothing is opened before the first tone";
        speaker.sound(440);
        EXPECT_EQ(speaker.audible(), c.audible) << c.audio_driver;
        speaker.nosound();
        speaker.sound(880);
        EXPECT_EQ(speaker.audible(), c.audible) << c.audio_driver;
    }
}

}  // namespace
}  // namespace vx
