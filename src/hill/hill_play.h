#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "series/series.h"

namespace vx {

class HillStore;
struct StoredBatch;
struct StoredMatch;
struct Game;
struct HillSettings;
struct Robot;

// The silent battle a hill's matches are played on: the hill's settings, no robots yet.
struct HillBattle;
std::unique_ptr<HillBattle> hill_battle(const HillStore& store);
std::unique_ptr<HillBattle> hill_battle(const HillSettings& settings);
const Game& battle_of(const HillBattle& battle);

// `hill run`: plays every match of the hill still to play on `jobs` threads, with the progress
// line, storing results as they come (a stop by signal keeps those played). Returns the exit
// status.
int run_hill(HillStore& store, unsigned jobs, const SeriesOutput& output);

// Plays `matches` of the hill for a server playing in the background, storing their results
// and telling `stored` of each batch stored; stops early when `stop` is requested. Returns the
// numbers of those played.
std::vector<std::uint64_t> play_matches(HillStore& store, std::vector<StoredMatch> matches,
                                        unsigned jobs, std::stop_token stop,
                                        const std::function<void(const StoredBatch&)>& stored);

// A match of a hill with the programs in its seats, for a player away from the database (a
// worker, or the server checking one).
struct SeatedMatch {
    std::uint64_t number = 0;
    std::vector<const Robot*> seats;
};
// Plays `matches` on `jobs` threads exactly as the hill plays them, handing each match's number
// and its result as the hill stores it to `take`, in order, until `stop` is requested. Returns
// how many were handed over.
std::uint64_t play_seated(const HillSettings& settings, const std::vector<SeatedMatch>& matches,
                          unsigned jobs, std::stop_token stop,
                          const std::function<void(std::uint64_t, const std::string&)>& take);

// Match `number` of the hill played again with a replay recorder: the replay file
// (gzip-compressed) and its title; none for a number the hill has not drawn.
struct HillReplay {
    std::string replay_gz;
    std::string title;
};
std::optional<HillReplay> replay_match(HillStore& store, std::uint64_t number);

}  // namespace vx
