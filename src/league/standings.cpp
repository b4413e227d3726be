#include "league/standings.h"

#include <algorithm>

namespace vx {

Standings::Standings(int pool_size) : n_(pool_size), totals_(static_cast<std::size_t>(pool_size)) {}

void Standings::add(const Field& field, const MatchRecord& record) {
    const auto places = finishing_places(record);
    ++lengths_[record.ticks];
    if (record.winner == 0) ++nobody_won_;
    if (record.winner == 0 && record.tick_limit) ++tick_limit_;
    if (field.melee) {
        MeleeOrder order;
        for (int s = 1; s <= field.count; ++s)
            order.emplace_back(places[static_cast<std::size_t>(s)],
                               field.seats[static_cast<std::size_t>(s - 1)]);
        std::sort(order.begin(), order.end());
        ++melee_orders_[order];
    }
    for (int s = 1; s <= field.count; ++s) {
        const int a = field.seats[static_cast<std::size_t>(s - 1)];
        const MatchStats& stats = record.robots[static_cast<std::size_t>(s)].stats;
        LeagueTotals& t = totals_[at(a)];
        ++t.matches;
        t.kills += stats.kills;
        for (std::size_t c = 0; c < damage_cause_count; ++c) {
            t.damage_dealt[c] += stats.damage_dealt[c];
            t.damage_taken[c] += stats.damage_taken[c];
        }
        if (field.melee) {
            ++t.melees;
            t.place_sum += static_cast<std::uint64_t>(places[static_cast<std::size_t>(s)]);
            if (record.winner == s) ++t.melee_wins;
        }
        for (int o = 1; o <= field.count; ++o) {
            if (o == s) continue;
            const int b = field.seats[static_cast<std::size_t>(o - 1)];
            PairCount& score = count_in(field.melee ? order_ : duels_, a, b);
            ++score.played;
            const int mine = places[static_cast<std::size_t>(s)];
            const int theirs = places[static_cast<std::size_t>(o)];
            if (field.melee) {
                if (mine < theirs) ++score.wins;
                if (mine == theirs) ++score.draws;
                if (record.winner == s) ++count_in(wins_with_, a, b);
            } else {
                if (record.winner == s) ++score.wins;
                if (record.winner == 0) ++score.draws;
            }
        }
    }
}

}  // namespace vx
