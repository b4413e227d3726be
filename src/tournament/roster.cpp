#include "tournament/roster.h"

#include <cstdio>

#include "driver/config.h"
#include "driver/startup.h"
#include "support/fatal.h"

namespace vx {

namespace {

constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t fnv_prime = 0x100000001b3ULL;

void hash_word(std::uint64_t& hash, std::int16_t word) {
    const auto bits = static_cast<std::uint16_t>(word);
    for (const unsigned byte : {bits & 0xffu, (bits >> 8u) & 0xffu}) {
        hash ^= byte;
        hash *= fnv_prime;
    }
}

}  // namespace

void load_battle(Game& game, const std::string& config_file, int least_robots) {
    game.settings = MatchSettings{};
    game.config_file_name = config_file.substr(0, 255);
    read_configuration(game, game.config_file_name);
    if (game.robot_count < least_robots) fatal_error(game.console, FatalCode::too_few_robots);
    normalise_settings(game);
    game.settings.graphics_on = false;
    game.settings.title_on = false;
    game.settings.sound_on = false;
}

std::string program_hash(const Robot& robot) {
    std::uint64_t hash = fnv_offset;
    hash_word(hash, robot.line_count);
    for (int line = 1; line <= robot.line_count; ++line) {
        for (int w = 1; w <= words_per_line; ++w)
            hash_word(hash, robot.code[static_cast<std::size_t>(line)][w]);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

RunHeader run_header(const Game& game, std::uint64_t seed, std::uint64_t matches, Shard shard) {
    RunHeader header;
    header.version = product_version;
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
