#pragma once

#include <cstdint>

#include "game/game.h"
#include "game/silent_devices.h"
#include "graphics/software_graphics.h"

namespace vx {

// The services of a game that nobody watches, with no graphics either; only the random streams
// of the run's master seed.
struct SilentServices : SilentDevices {
    explicit SilentServices(std::uint64_t seed) : random(seed) { display.available = false; }

    Services services() { return {console, keyboard, clock, random, speaker, graphics}; }

    SeededRandom random;
    SoftwareGraphics graphics{display};
};

}  // namespace vx
