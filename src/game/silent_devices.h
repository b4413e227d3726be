#pragma once

#include "graphics/display.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "sound/speaker.h"

namespace vx {

// The devices of a game that nobody watches: no text, no key, no waiting, no sound, and a
// display that is no window.
struct SilentDevices {
    SilentDevices() = default;
    SilentDevices(const SilentDevices&) = delete;
    SilentDevices& operator=(const SilentDevices&) = delete;

    SilentConsole console;
    KeyQueue keyboard;
    StillClock clock;
    SilentSpeaker speaker;
    HeadlessDisplay display;
};

}  // namespace vx
