#pragma once

#include <cstdint>
#include <functional>

#include "platform/keyboard.h"

namespace vx {

class PausePoints;
struct Game;

// Plays match_count matches: each resets the robots and runs ticks until at most one robot is
// alive or a key ends it, then reports its outcome. Q ends the run after the current match;
// N ends the current match when several are played.
// `points`, when given, are moments to play to at full speed and pause at.
void play_matches(Game& game, PausePoints* points = nullptr);

// How many ticks matches 1..before-1 of `game`'s run last together, each played unseen to its
// end, to the game's tick limit or to `tick_cap` ticks, whichever comes first.
using EarlierTicks =
    std::function<std::uint64_t(const Game& game, std::uint64_t before, std::uint32_t tick_cap)>;

// Plays match `number` alone, exactly as the whole run plays it as its number-th match, and
// reports it as a run of that one match. The status rows and the pace go on in the rhythm the
// earlier matches leave, found from how long those last (`earlier`); none for a match of a league,
// whose earlier matches no run shows.
// `points`, when given, are moments to play to at full speed and pause at.
void play_one_match(Game& game, std::uint64_t number, const EarlierTicks& earlier,
                    PausePoints* points = nullptr);

// One tick: every robot's turn in number order, then survivors, one key, pacing and the status
// rows.
void play_tick(Game& game);

// One tick of a step or a replay: no key is read and nothing waits for the pace.
void play_step(Game& game);

// At the end of a tick: the match ends (at most one robot alive, the tick limit, or Q or N).
bool match_over(const Game& game);

// A key as the tick takes it: letters upper-cased.
Key upper_key(Key key);

}  // namespace vx
