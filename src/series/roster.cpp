#include "series/roster.h"

#include <utility>

#include "driver/config.h"
#include "driver/startup.h"
#include "game/game.h"
#include "lang/program_hash.h"
#include "series/fingerprint.h"

namespace vx {

void load_batch_battle(Game& game, const std::string& config_file, int least_robots) {
    read_battle(game, config_file, least_robots);
    normalise_settings(game);
    game.settings.graphics_on = false;
    game.settings.title_on = false;
    game.settings.sound_on = false;
}

RunHeader run_header(const Game& game, std::uint64_t seed, std::uint64_t matches, Shard shard) {
    RunHeader header;
    header.version = product_version;
    EngineIdentity engine = engine_identity();
    header.fingerprint = std::move(engine.fingerprint);
    header.build = std::move(engine.build);
    header.seed = seed;
    header.matches = matches;
    header.max_ticks = game.max_ticks;
    header.lines_per_tick = game.settings.lines_per_tick;
    header.max_missiles = game.settings.max_missiles;
    header.shard = shard;
    for (int r = 1; r <= game.robot_count; ++r)
        header.robots.push_back({game.robot(r).name, program_hash(game.robot(r))});
    return header;
}

}  // namespace vx
