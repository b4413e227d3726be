#pragma once

#include "lang/game.h"

namespace vx {

// Plays match_count matches: each resets the robots and runs ticks until at most one robot is
// alive or a key ends it, then reports its outcome. Q ends the run after the current match;
// N ends the current match when several are played.
void play_matches(Game& game);

// One tick: every robot's turn in number order, then survivors, one key, pacing and the status
// rows.
void play_tick(Game& game);

}  // namespace vx
