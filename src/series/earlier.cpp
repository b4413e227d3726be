/*
 * Counts the ticks by playing the matches over on a silent copy, so the caller's game stays
 * unchanged.
 */
#include "series/earlier.h"

#include "series/play.h"
#include "series/runner.h"
#include "series/silent.h"

namespace vx {

std::uint64_t earlier_match_ticks(const Game& game, std::uint64_t before, std::uint32_t tick_cap) {
    if (before <= 1) return 0;
    SilentServices services(game.seed);
    Game capped(services.services());
    copy_battle(game, capped);
    // A limit of 0 counts as none, so the cap replaces it too; 500 under a cap of 300 becomes 300.
    if (capped.max_ticks == 0 || capped.max_ticks > tick_cap) capped.max_ticks = tick_cap;
    RunPlan plan;
    plan.matches = before - 1;
    plan.jobs = default_jobs();
    std::uint64_t ticks = 0;
    play_in_parallel(capped, game.seed, plan,
                     [&ticks](const MatchRecord& record) { ticks += record.ticks; });
    return ticks;
}

}  // namespace vx
