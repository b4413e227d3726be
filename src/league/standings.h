#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "batch/statistics.h"
#include "league/design.h"
#include "series/match_record.h"

namespace vx {

// Results of one robot against one other: matches, wins and draws (nobody won).
struct Score {
    std::uint64_t played = 0;
    std::uint64_t wins = 0;
    std::uint64_t draws = 0;

    // Wins and half the draws, of the matches played.
    double rate() const {
        return played == 0 ? 0.0
                           : (static_cast<double>(wins) + 0.5 * static_cast<double>(draws)) /
                                 static_cast<double>(played);
    }
    bool operator==(const Score&) const = default;
};

// A melee's finishing order: (place, pool index), best first.
using MeleeOrder = std::vector<std::pair<int, int>>;

// One robot's figures over all its matches of a league.
struct LeagueTotals {
    std::uint64_t melees = 0;
    std::uint64_t melee_wins = 0;
    std::uint64_t place_sum = 0;  // of its melee places
    std::uint64_t matches = 0;
    std::uint64_t kills = 0;
    std::array<std::uint64_t, damage_cause_count> damage_dealt{};  // by cause
    std::array<std::uint64_t, damage_cause_count> damage_taken{};

    std::uint64_t dealt_total() const { return total(damage_dealt); }
    std::uint64_t taken_total() const { return total(damage_taken); }

    bool operator==(const LeagueTotals&) const = default;

  private:
    static std::uint64_t total(const std::array<std::uint64_t, damage_cause_count>& by_cause) {
        return std::accumulate(by_cause.begin(), by_cause.end(), std::uint64_t{0});
    }
};

// The sums a league report is made of; the same whatever order the matches are added in.
class Standings {
  public:
    explicit Standings(int pool_size);

    void add(const Field& field, const MatchRecord& record);

    int size() const { return n_; }
    const LeagueTotals& totals(int robot) const { return totals_[at(robot)]; }
    // Robot a's duels against b.
    Score duel(int a, int b) const { return score_in(duels_, a, b); }
    // The melees a and b played together: "wins" counts those where a finished before b,
    // "draws" those where they shared a place.
    Score order(int a, int b) const { return score_in(order_, a, b); }
    // Melees of a with b in the field that a won.
    std::uint64_t wins_with(int a, int b) const {
        return wins_with_.empty() ? 0 : wins_with_[at(a, b)];
    }
    // How often each finishing order of a field came about in the melees.
    const std::map<MeleeOrder, std::uint64_t>& melee_orders() const { return melee_orders_; }
    // Matches that nobody won, and those of them that the tick limit ended.
    std::uint64_t nobody_won() const { return nobody_won_; }
    std::uint64_t tick_limit() const { return tick_limit_; }
    // How many matches lasted each number of ticks.
    const std::map<std::uint32_t, std::uint64_t>& lengths() const { return lengths_; }

    bool operator==(const Standings&) const = default;

  private:
    // A pair's counts, kept small: a pool of thousands has millions of pairs, and a pair meets
    // far fewer than 2^32 times in any league.
    struct PairCount {
        std::uint32_t played = 0;
        std::uint32_t wins = 0;
        std::uint32_t draws = 0;
        bool operator==(const PairCount&) const = default;
    };
    // A format's table is made when its first match comes: a league of melees alone keeps no
    // table of duels.
    using PairTable = std::vector<PairCount>;
    Score score_in(const PairTable& table, int a, int b) const {
        if (table.empty()) return {};
        const PairCount& c = table[at(a, b)];
        return {c.played, c.wins, c.draws};
    }
    template <typename Table>
    auto& count_in(Table& table, int a, int b) {
        if (table.empty()) table.resize(at(n_, 0));
        return table[at(a, b)];
    }
    std::size_t at(int a) const { return static_cast<std::size_t>(a); }
    std::size_t at(int a, int b) const {
        return static_cast<std::size_t>(a) * static_cast<std::size_t>(n_) +
               static_cast<std::size_t>(b);
    }

    int n_;
    std::vector<LeagueTotals> totals_;
    PairTable duels_;
    PairTable order_;
    std::vector<std::uint32_t> wins_with_;
    std::map<MeleeOrder, std::uint64_t> melee_orders_;
    std::uint64_t nobody_won_ = 0;
    std::uint64_t tick_limit_ = 0;
    std::map<std::uint32_t, std::uint64_t> lengths_;
};

}  // namespace vx
