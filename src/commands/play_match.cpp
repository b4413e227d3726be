#include "commands/play_match.h"

#include <iostream>
#include <optional>

#include "commands/command_line.h"
#include "display/robot_labels.h"
#include "driver/gif_export.h"
#include "driver/replay_export.h"
#include "driver/run.h"
#include "game/game.h"
#include "graphics/display.h"
#include "graphics/software_graphics.h"
#include "league/league_match.h"
#include "platform/clock.h"
#include "series/earlier.h"
#include "support/exit_status.h"

namespace vx {

int play_match(const PlayCommand& command, const PlayDevices& devices,
               const std::function<void(RobotLabels&)>& show_labels) {
    const PlayOptions& options = command.play;
    FullSpeedClock& clock = devices.clock;
    WindowOrMemory screen(devices.window, [&clock] { clock.set_full_speed(); });
    const bool recording = options.gif_file || options.replay_file || options.html_file;
    GifExport gif(options, recording ? static_cast<Display&>(screen) : devices.window);
    SoftwareGraphics graphics(gif.display());
    SeededRandom random(options.seed);
    Game game({devices.console, devices.keyboard, clock, random, devices.speaker, graphics});
    game.recorder = gif.recorder();
    RobotLabels labels(game);
    if (show_labels) show_labels(labels);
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
