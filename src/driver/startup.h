#pragma once

#include <string>
#include <vector>

namespace vx {

class Console;
struct Game;

constexpr const char* product_name = "Varkonix";
constexpr const char* product_version = "2.00";

// Writes "Varkonix v2.00" framed by empty lines.
void print_banner(Console& console);

// From the banner to the normalised settings: reads the configuration file named by the first
// argument, loads every robot, and starts graphics and the title when asked for.
void start_up(Game& game, const std::vector<std::string>& args);

// The two halves of start_up: the banner, the configuration and the robots ...
// Fewer robots than `least_robots` end the run with the game's message.
void load_battle(Game& game, const std::vector<std::string>& args, int least_robots = 2);
// ... then graphics, the title and the normalised settings.
void prepare_matches(Game& game);

// The heart of load_battle, which a batch shares: the configuration file read with fresh
// settings and its robots loaded; fewer than `least_robots` robots end the run with a fatal
// error.
void read_battle(Game& game, const std::string& config_file, int least_robots = 2);

}  // namespace vx
