// The game itself, watched in the terminal or the window: the one command that composes the
// desktop, built into the program beside it.
#include <unistd.h>

#include <iostream>
#include <optional>

#include "commands/commands.h"
#include "desktop/desktop.h"
#include "display/robot_labels.h"
#include "driver/gif_export.h"
#include "driver/replay_export.h"
#include "driver/run.h"
#include "game/game.h"
#include "graphics/software_graphics.h"
#include "league/league_match.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "series/earlier.h"
#include "support/exit_status.h"

namespace vx {

int run_command(const PlayCommand& command) {
    const PlayOptions& options = command.play;
    TerminalGuard terminal(STDIN_FILENO, STDOUT_FILENO);
    terminal.set_farewell("varkonix: seed " + std::to_string(options.seed) + "\n");
    StreamConsole console(stdout, isatty(STDOUT_FILENO) == 1);
    console.attach(&terminal);
    StreamKeyboard keyboard(STDIN_FILENO, terminal.keyboard_input());
    KeyQueue window_keys;
    keyboard.attach(&window_keys);
    Desktop desktop(window_keys);
    SystemClock system_clock;
    system_clock.set_idle_hook([&desktop](const IdleTime& wait) { desktop.idle(wait); });
    system_clock.set_input_hook(
        [&desktop](int milliseconds) { return desktop.wait_for_input(milliseconds); });
    FullSpeedClock clock(system_clock);
    if (options.full_speed) clock.set_full_speed();
    // A recording needs no window; where none opens, nobody watches and nothing waits.
    WindowOrMemory screen(desktop.window(), [&clock] { clock.set_full_speed(); });
    const bool recording = options.gif_file || options.replay_file || options.html_file;
    GifExport gif(options, recording ? screen : desktop.window());
    SoftwareGraphics graphics(gif.display());
    SeededRandom random(options.seed);
    Game game({console, keyboard, clock, random, desktop.speaker(), graphics});
    game.recorder = gif.recorder();
    RobotLabels labels(game);
    desktop.set_overlay(&labels);
    ReplayExport replay(options);
    game.observer = replay.observer();
    const auto start_recordings = [&gif, &replay](std::ostream& errors) -> std::optional<int> {
        if (!gif.start(errors)) return failure_status;
        if (!replay.start(errors)) return failure_status;
        return std::nullopt;
    };
    RobotChoice league_match;
    if (command.league) {
        league_match = [&command](Game& g) {
            return choose_league_match(g, *command.league, command.play.match.value_or(1),
                                       std::cerr);
        };
    }
    const int status = gif.finish(
        run_program(game, options, std::cerr, earlier_match_ticks, start_recordings, league_match),
        std::cerr);
    return replay.finish(status, std::cerr);
}

}  // namespace vx
