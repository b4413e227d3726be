#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "series/match_record.h"

namespace vx {

struct Game;
class MatchObserver;

// Which matches to play and on how many threads.
struct RunPlan {
    std::uint64_t matches = 0;  // the run's matches are 1..matches
    Shard shard;                // of which these are played
    unsigned jobs = 1;
    // Watches every match (a trace); the matches are then played on one thread, in order.
    MatchObserver* observer = nullptr;
    // Puts the robots of match `number` into a worker's game and returns the random stream the
    // match is played with; without it every match is the prototype's battle on its own stream.
    std::function<std::uint64_t(Game& game, std::uint64_t number)> arrange;
    // How many of the shard's matches an earlier run already played: play from the next one.
    std::uint64_t done = 0;
    // Once requested, no more matches are started; the records already finished in order are
    // still delivered.
    std::stop_token stop;
};

// What a worker makes of each record before handing it over (its results line, say), on its own
// thread; and the delivery of both.
using PrepareRecord = std::function<std::string(const MatchRecord&)>;
using DeliverPrepared = std::function<void(const MatchRecord&, const std::string&)>;

// One thread per core, the number of threads a run plays on unless told otherwise.
unsigned default_jobs();

// Plays the plan's matches on `jobs` threads, each with its own copy of `prototype`'s battle on
// silent services seeded with `seed`. Hands every record to `deliver` on the calling thread, in
// match order, as soon as it and all before it are done; only a few records wait at any time.
// Returns how many records were delivered: all the plan's matches but the done ones, unless the
// run was stopped.
std::uint64_t play_in_parallel(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                               const std::function<void(const MatchRecord&)>& deliver);
// The same, each record handed over with what `prepare` made of it (nothing without one).
std::uint64_t play_in_parallel(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                               const PrepareRecord& prepare, const DeliverPrepared& deliver);

// The same, stopping after the record for which `deliver` returns false.
std::uint64_t play_until(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                         const std::function<bool(const MatchRecord&)>& deliver);
std::uint64_t play_until(
    const Game& prototype, std::uint64_t seed, const RunPlan& plan, const PrepareRecord& prepare,
    const std::function<bool(const MatchRecord&, const std::string&)>& deliver);

}  // namespace vx
