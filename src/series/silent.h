#pragma once

#include <cstdint>

#include "graphics/display.h"
#include "graphics/software_graphics.h"
#include "game/game.h"

namespace vx {

// The services of a game that nobody watches: no text, no key, no waiting, no window, no
// sound; only the random streams of the run's master seed.
struct SilentServices {
    explicit SilentServices(std::uint64_t seed) : random(seed) { display.available = false; }
    SilentServices(const SilentServices&) = delete;
    SilentServices& operator=(const SilentServices&) = delete;

    Services services() { return {console, keyboard, clock, random, speaker, graphics}; }

    SilentConsole console;
    KeyQueue keyboard;
    StillClock clock;
    SeededRandom random;
    SilentSpeaker speaker;
    HeadlessDisplay display;
    SoftwareGraphics graphics{display};
};

}  // namespace vx
