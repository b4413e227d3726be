#pragma once

#include <cstdint>
#include <string>

#include "lang/program_hash.h"
#include "series/match_record.h"

namespace vx {

struct Game;

// The battle as a batch plays it: the configuration file read and its robots compiled into
// `game` as at start-up, then the settings normalised with nothing to show (no graphics, title
// or sound; the game's console is silent, so no listing either). Fatal errors and unreadable
// files end the run as they do at start-up, and so do fewer than `least_robots` robots (a league
// may take all its robots from elsewhere).
void load_batch_battle(Game& game, const std::string& config_file, int least_robots = 2);

// What identifies a run of `game`'s robots and settings, played by this engine.
RunHeader run_header(const Game& game, std::uint64_t seed, std::uint64_t matches, Shard shard);

}  // namespace vx
