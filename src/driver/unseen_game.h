#pragma once

#include <optional>

#include "graphics/display.h"
#include "graphics/software_graphics.h"
#include "game/game.h"

namespace vx {

// A game on the robots of `seen` with nothing shown, no keys, no sound, no waits and no pace,
// drawing from the same generator: for playing matches, or parts of them, unseen. With
// `drawing` and graphics on, the battle is drawn in memory in the seen screen's mode, so that
// the picture it leaves can be put on the seen screen in one piece.
struct UnseenGame {
    explicit UnseenGame(const Game& seen, bool drawing = false);
    UnseenGame(const UnseenGame&) = delete;
    UnseenGame& operator=(const UnseenGame&) = delete;

    SilentConsole console;
    KeyQueue no_keys;
    StillClock clock;
    SilentSpeaker speaker;
    HeadlessDisplay display;
    std::optional<SoftwareGraphics> screen;
    Game game;
};

}  // namespace vx
