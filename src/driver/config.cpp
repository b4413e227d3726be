#include "driver/config.h"

#include "game/game.h"
#include "lang/loader.h"
#include "platform/text_file.h"
#include "support/fatal.h"
#include "support/text.h"

namespace vx {

namespace {

enum class LineKind { blank, option, comment, robot };

LineKind classify(std::string_view line) {
    if (line.empty()) return LineKind::blank;
    if (line[0] == '-') return LineKind::option;
    if (line[0] == ';') return LineKind::comment;
    return LineKind::robot;
}

std::int32_t option_value(std::string_view line) {
    return text_to_int(line.size() > 2 ? line.substr(2) : std::string_view{});
}

void add_robot(Game& game, std::string_view line) {
    if (game.robot_count >= max_robots) fatal_error(game.console, FatalCode::too_many_robots);
    ++game.robot_count;
    Robot& robot = game.robot(game.robot_count);
    robot.name = left_part(line, max_name);
    load_robot(game, game.robot_count);
}

}  // namespace

std::int16_t normalised_missiles(std::int16_t value) {
    if (value > missile_slots) return 4;
    if (value < 0) return 0;
    return value;
}

void apply_option_line(MatchSettings& settings, std::string_view raw) {
    const std::string line = upper_case(raw);
    const std::string two = left_part(line, 2);
    const std::string three = left_part(line, 3);
    const auto word = [&] { return static_cast<std::uint16_t>(option_value(line)); };
    // Each option is compared on its own; no option text begins another.
    if (two == "-M") settings.graphics_driver = low_word(option_value(line));
    if (two == "-S") settings.status_interval = word();
    if (two == "-N") settings.pace_period = word();
    if (two == "-P") settings.lines_per_tick = word();
    if (three == "-GN") settings.graphics_on = false;
    if (three == "-TN") settings.title_on = false;
    if (two == "-Q") settings.sound_on = false;
    if (two == "-A") settings.bars_on = true;
    if (two == "-D") settings.pace_delay = word();
    if (two == "-R") settings.match_count = word();
    if (two == "-F") settings.max_missiles = normalised_missiles(low_word(option_value(line)));
}

void read_configuration(Game& game, const std::string& path) {
    game.console.flush();  // the banner is out, whatever opening the file does
    TextFile file(path);
    while (!file.at_end()) {
        const std::string line = file.read_line();
        switch (classify(line)) {
            case LineKind::option:
                apply_option_line(game.settings, line);
                break;
            case LineKind::robot:
                add_robot(game, line);
                break;
            case LineKind::blank:
            case LineKind::comment:
                break;
        }
    }
}

void normalise_settings(Game& game) {
    MatchSettings& s = game.settings;
    if (s.lines_per_tick == 0) s.lines_per_tick = 1;
    if (s.pace_period == 0) s.pace_period = 1;
    game.status_counter = static_cast<std::uint16_t>(s.status_interval - 1);
    s.max_missiles = normalised_missiles(s.max_missiles);
}

}  // namespace vx
