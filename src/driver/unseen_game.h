#pragma once

#include <optional>

#include "game/game.h"
#include "game/silent_devices.h"
#include "graphics/software_graphics.h"

namespace vx {

// A game on the robots of `seen` with nothing shown, no keys, no sound, no waits and no pace,
// drawing from the same generator: for playing matches, or parts of them, unseen. With
// `drawing` and graphics on, the battle is drawn in memory in the seen screen's mode, so that
// the picture it leaves can be put on the seen screen in one piece.
struct UnseenGame : SilentDevices {
    explicit UnseenGame(const Game& seen, bool drawing = false);

    std::optional<SoftwareGraphics> screen;
    Game game;
};

}  // namespace vx
