#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/limits.h"
#include "game/robot_stats.h"

namespace vx {

// One robot's part in one match.
struct RobotResult {
    std::int16_t armor = 0;  // at the end of the match
    MatchStats stats;

    bool operator==(const RobotResult&) const = default;
};

// The outcome of one match of a tournament.
struct MatchRecord {
    std::uint64_t number = 0;
    std::uint32_t ticks = 0;
    int winner = 0;           // 0: nobody won
    bool tick_limit = false;  // the tick limit ended it with robots standing
    int robot_count = 0;
    std::array<RobotResult, max_robots + 1> robots{};  // 1..robot_count
    // In a league, the pool's robot (0-based) in each seat 1..robot_count.
    std::array<std::int16_t, max_robots + 1> entrants{};

    bool operator==(const MatchRecord&) const = default;
};

// Which matches of a run a shard plays: index, index + count, index + 2 count ... The whole run
// is shard 1 of 1.
struct Shard {
    std::uint64_t index = 1;
    std::uint64_t count = 1;

    bool operator==(const Shard&) const = default;
    bool contains(std::uint64_t match) const {
        return match >= index && (match - index) % count == 0;
    }
    // The shard's first match number, then every count-th.
    std::uint64_t first() const { return index; }
    // How many of matches 1..matches the shard plays.
    std::uint64_t size(std::uint64_t matches) const {
        return matches < index ? 0 : (matches - index) / count + 1;
    }
    // "K/N", as --shard takes it.
    std::string text() const { return std::to_string(index) + "/" + std::to_string(count); }
};

struct RobotEntry {
    std::string name;
    std::string program_hash;

    bool operator==(const RobotEntry&) const = default;
};

// The layout of results files written now. Format 2 numbers shards from their first match (shard
// K of N holds K, K + N ...); files without a format number are of format 1.
constexpr std::uint32_t results_format = 2;

// What a match computes, numbered: raised whenever a change means to play other matches from the
// same seed. Version 1 took sin, cos and atan from the C library; version 2 computes its own,
// the same on every platform. A header without it was written by version 1.
constexpr std::uint32_t engine_version = 2;

// What decides the fields of a league besides its seed and pool.
struct LeaguePlan {
    int field = 0;  // robots in a melee
    std::uint64_t melee_rounds = 0;
    std::uint64_t duel_rounds = 0;
    // The fields of a hill, drawn as its robots came, instead of the balanced design's.
    bool hill = false;

    bool operator==(const LeaguePlan&) const = default;
};

// What decides a comparison of two versions of a robot besides its seed and pool (OLD, NEW,
// then the opponents), and the files its report names.
struct ComparePlan {
    int field = 0;  // robots in a melee
    bool melees = true;
    bool duels = true;
    double margin = 0.01;
    std::string old_file;
    std::string new_file;
    // A format's own margin, where it differs from `margin`.
    std::optional<double> melee_margin;
    std::optional<double> duel_margin;

    double margin_of(bool melee) const {
        return (melee ? melee_margin : duel_margin).value_or(margin);
    }
    bool operator==(const ComparePlan&) const = default;
};

// What identifies a run: every shard of it carries the same header but for the shard index.
struct RunHeader {
    std::string version;
    std::uint32_t format = results_format;
    // The engine that played the matches: shards of one run need the same version and fingerprint.
    std::uint32_t engine_version = vx::engine_version;
    std::string fingerprint;
    std::string build;  // what made the engine, for the reader
    std::uint64_t seed = 0;
    std::uint64_t matches = 0;
    std::uint32_t max_ticks = 0;  // 0: no limit
    std::uint16_t lines_per_tick = 0;
    std::int16_t max_missiles = 0;
    Shard shard;
    // The shards of shard.count that a file merged from several of them holds, ascending, two or
    // more (shard.index is the first); empty for the file of one shard.
    std::vector<std::uint64_t> merged;
    std::vector<RobotEntry> robots;  // a league's: its whole pool
    std::optional<LeaguePlan> league;
    std::optional<ComparePlan> compare;

    bool operator==(const RunHeader&) const = default;
    // Whether its match lines name the pool's robot in each seat: a league's and a comparison's.
    bool has_fields() const { return league || compare; }
    // Another shard of the same run, or this one again, whatever build played it.
    bool same_run(const RunHeader& other) const {
        RunHeader mine = *this;
        mine.shard.index = other.shard.index;
        mine.merged = other.merged;
        mine.build = other.build;
        return mine == other;
    }
    // The shards its file holds: `merged`, or shard.index alone.
    std::vector<std::uint64_t> held() const;
    // How many matches its file holds, and the number of the i-th of them (from 0), in the order
    // of the file: match order.
    std::uint64_t held_matches() const;
    std::uint64_t held_match(std::uint64_t i) const;
    // "shard 3/16", or "shards 1-4 and 9 of 16".
    std::string held_text() const;
};

// "2-4, 6, 7 and 9": ascending numbers, runs of three or more as ranges.
std::string number_ranges(const std::vector<std::uint64_t>& numbers);

// Finishing places of a match by seat (1-based, index 0 unused): robots destroyed in the same
// tick share a place, and every robot standing at the end is first.
std::array<int, max_robots + 1> finishing_places(const MatchRecord& record);

}  // namespace vx
