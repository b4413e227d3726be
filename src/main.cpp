#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "display/robot_labels.h"
#include "driver/check.h"
#include "driver/gif_export.h"
#include "driver/options.h"
#include "driver/replay_export.h"
#include "driver/run.h"
#include "driver/startup.h"
#include "graphics/software_graphics.h"
#include "lang/random.h"
#include "league/command.h"
#include "league/league_match.h"
#include "lsp/server.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_file.h"
#include "platform/terminal.h"
#include "rerun/watch_command.h"
#include "support/fatal.h"
#include "tournament/command.h"
#include "tournament/earlier.h"

// An exception that nothing else caught still unwinds the stack, so that no temporary file of an
// output is left behind and the terminal is restored.
int main(int argc, char** argv) try {
    vx::fail_writes_beyond_size_limit();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    vx::CommandLine command_line = vx::parse_command_line(args, std::cout, std::cerr);
    if (command_line.exit_status) return *command_line.exit_status;
    vx::RunOptions& options = command_line.options;
    if (!options.seed) options.seed = vx::SeededRandom::clock_seed();
    vx::reserve_standard_descriptors();
    if (options.watch) return vx::run_watch_command(args, options);
    if (options.check) return vx::run_check_command(options.check_files, std::cerr);
    if (options.lsp) return vx::run_language_server(std::cin, std::cout);
    if (vx::wants_league(options)) return vx::run_league_command(options);
    if (vx::wants_tournament(options)) return vx::run_tournament_command(options);
    vx::TerminalGuard terminal(STDIN_FILENO, STDOUT_FILENO);
    terminal.set_farewell("varkonix: seed " + std::to_string(*options.seed) + "\n");
    vx::StreamConsole console(stdout, isatty(STDOUT_FILENO) == 1);
    console.attach(&terminal);
    vx::StreamKeyboard keyboard(STDIN_FILENO, terminal.keyboard_input());
    vx::KeyQueue window_keys;
    keyboard.attach(&window_keys);
    vx::Desktop desktop(window_keys);
    vx::GifExport gif(options, desktop.window());
    vx::SoftwareGraphics graphics(gif.display());
    vx::SystemClock clock;
    clock.set_idle_hook([&desktop](const vx::IdleTime& wait) { desktop.idle(wait); });
    clock.set_input_hook(
        [&desktop](int milliseconds) { return desktop.wait_for_input(milliseconds); });
    vx::SeededRandom random(*options.seed);
    vx::Game game({console, keyboard, clock, random, desktop.speaker(), graphics});
    game.recorder = gif.recorder();
    vx::RobotLabels labels(game);
    desktop.set_overlay(&labels);
    vx::ReplayExport replay(options);
    game.observer = replay.observer();
    const auto start_recordings = [&gif, &replay](std::ostream& errors) -> std::optional<int> {
        if (!gif.start(errors)) return vx::gif_failure_status;
        if (!replay.start(errors)) return vx::replay_failure_status;
        return std::nullopt;
    };
    vx::RobotChoice league_match;
    if (options.league) {
        league_match = [&options](vx::Game& g) {
            return vx::choose_league_match(g, options, std::cerr);
        };
    }
    const int status = gif.finish(vx::run_program(game, options, std::cerr, vx::earlier_match_ticks,
                                                  start_recordings, league_match),
                                  std::cerr);
    return replay.finish(status, std::cerr);
} catch (const std::exception& e) {
    std::cerr << "varkonix: internal error: " << vx::caret_form(e.what()) << '\n';
    return vx::internal_error_status;
}
