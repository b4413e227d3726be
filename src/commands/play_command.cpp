// The game itself, watched in the terminal or the window: the one command that composes the
// desktop, built into the program beside it.
#include <unistd.h>

#include <string>

#include "commands/commands.h"
#include "commands/play_match.h"
#include "desktop/desktop.h"
#include "display/robot_labels.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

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
    return play_match(command, {console, keyboard, clock, desktop.window(), desktop.speaker()},
                      [&desktop](RobotLabels& labels) { desktop.set_overlay(&labels); });
}

}  // namespace vx
