#include "league/league_match.h"

#include <limits>

#include "league/design.h"
#include "league/league.h"
#include "league/pool.h"

namespace vx {

std::optional<std::string> choose_league_match(Game& game, const LeagueOptions& league,
                                               std::uint64_t k, std::ostream& notes) {
    try {
        const std::vector<PoolRobot> pool = load_pool(game, league.pool.pool, notes);
        const int n = static_cast<int>(pool.size());
        const LeagueShape shape = league_shape(league.pool, game, n);
        const LeagueDesign design(n, shape.field, shape.melee_rounds, shape.duel_rounds,
                                  league.series.seed);
        if (k > design.matches()) {
            return "--match: " + std::to_string(k) + " is more than the league's " +
                   std::to_string(design.matches()) + " matches";
        }
        const Field field = design.field(k);
        game.robot_count = static_cast<std::int16_t>(field.count);
        for (int s = 1; s <= field.count; ++s)
            game.robot(s) =
                pool[static_cast<std::size_t>(field.seats[static_cast<std::size_t>(s - 1)])].robot;
        game.max_ticks =
            league.series.max_ticks;  // the league's limit, so that K ends as it did there
        return std::nullopt;
    } catch (const PoolError& error) {
        return error.what();
    }
}

}  // namespace vx
