#include "driver/startup.h"

#include <ostream>
#include "display/graphics_start.h"
#include "display/graphics_title.h"
#include "display/text_title.h"
#include "driver/config.h"
#include "game/game.h"

#include "support/fatal.h"

namespace vx {

void print_banner(Console& console) {
    console.line_end();
    console.write(std::string(product_name) + " v" + product_version);
    console.line_end();
    console.line_end();
}

namespace {

// The game's own message, and on standard error where to go from there.
[[noreturn]] void no_configuration(Game& game) {
    try {
        fatal_error(game.console, FatalCode::no_config_file);
    } catch (const FatalError&) {
        if (game.diagnostics != nullptr) {
            game.console.flush();
            *game.diagnostics << "varkonix: usage: varkonix [OPTIONS] CONFIG, e.g. varkonix "
                                 "examples/duel.cfg (varkonix --help lists the options)\n";
        }
        throw;
    }
}

}  // namespace

void read_battle(Game& game, const std::string& config_file, int least_robots) {
    game.settings = MatchSettings{};
    game.config_file_name = config_file.substr(0, 255);
    read_configuration(game, game.config_file_name);
    if (game.robot_count < least_robots) fatal_error(game.console, FatalCode::too_few_robots);
}

void load_battle(Game& game, const std::vector<std::string>& args, int least_robots) {
    game.saved_text_mode = game.console.text_mode();
    print_banner(game.console);
    if (args.empty()) no_configuration(game);
    read_battle(game, args.front(), least_robots);
    for (int i = 0; i < 4; ++i)
        game.console.line_end();
}

void prepare_matches(Game& game) {
    if (game.settings.graphics_on) {
        start_graphics(game);
    } else if (game.recorder != nullptr) {
        // The text display stays; the battle is drawn in memory for the recording alone.
        game.recorder->record_only();
        start_graphics(game);
    }
    if (game.settings.graphics_on && game.settings.title_on) show_graphics_title(game);
    if (game.settings.title_on && !game.settings.graphics_on) show_text_title(game);
    normalise_settings(game);
}

void start_up(Game& game, const std::vector<std::string>& args) {
    load_battle(game, args);
    prepare_matches(game);
}

}  // namespace vx
