#pragma once

#include <string>
#include <string_view>

namespace vx {

struct Game;
struct MatchSettings;

// Applies one option line ("-" first) to the settings; a line that names no option is ignored.
void apply_option_line(MatchSettings& settings, std::string_view line);

// Reads the configuration file: options, comments, blank lines and robot lines. Each robot line
// stores the robot's name and loads its program at once. Throws FileError when the file cannot be
// read; ends the run with a fatal error at a seventh robot.
void read_configuration(Game& game, const std::string& path);


// Brings the settings into the ranges the match loop relies on.
void normalise_settings(Game& game);

// Missile slots within 0..10: above 10 means the default 4.
std::int16_t normalised_missiles(std::int16_t value);

}  // namespace vx
