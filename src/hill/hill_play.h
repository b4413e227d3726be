#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "series/series.h"

namespace vx {

class HillStore;
struct Game;

// The silent battle a hill's matches are played on: the hill's settings, no robots yet.
struct HillBattle;
std::unique_ptr<HillBattle> hill_battle(const HillStore& store);
const Game& battle_of(const HillBattle& battle);

// `hill run`: plays every match of the hill still to play on `jobs` threads, with the progress
// line, storing results as they come (a stop by signal keeps those played). Returns the exit
// status.
int run_hill(HillStore& store, unsigned jobs, const SeriesOutput& output);

// One pass over the matches missing now, for a server playing in the background: stops early
// when `stop` is requested. Returns how many results were stored.
std::uint64_t play_missing(HillStore& store, unsigned jobs, std::stop_token stop);

// Match `number` of the hill played again with a replay recorder: the replay file
// (gzip-compressed) and its title; none for a number the hill has not drawn.
struct HillReplay {
    std::string replay_gz;
    std::string title;
};
std::optional<HillReplay> replay_match(HillStore& store, std::uint64_t number);

}  // namespace vx
