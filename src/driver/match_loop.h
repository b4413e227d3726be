#pragma once

#include "driver/watch.h"
#include "lang/game.h"

namespace vx {

// Plays match_count matches: each resets the robots and runs ticks until at most one robot is
// alive or a key ends it, then reports its outcome. Q ends the run after the current match;
// N ends the current match when several are played.
void play_matches(Game& game);

// Plays match `number` alone, exactly as the whole run plays it as its number-th match, and
// reports it as a run of that one match. The status rows and the pace go on in the rhythm the
// earlier matches leave, found by playing those unseen, unless `follow_earlier` is false (a
// match of a league, whose earlier matches no run shows).
void play_one_match(Game& game, int number, bool follow_earlier = true);

// One tick: every robot's turn in number order, then survivors, one key, pacing and the status
// rows.
void play_tick(Game& game);

// A key as the tick takes it: letters upper-cased.
Key upper_key(Key key);

// Leaves `game` as its current match was after `ticks` ticks, found by playing the match again
// unseen from `start` with the match's random stream: robots, live count, counters and the
// generator's place in the stream. Nothing is shown or paced.
void replay_match(Game& game, const MatchStart& start, long ticks);

}  // namespace vx
