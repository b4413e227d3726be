#pragma once

#include <functional>

namespace vx {

class Console;
class Display;
class FullSpeedClock;
class Keyboard;
class RobotLabels;
class Speaker;
struct PlayCommand;

// Where a play command's match is shown and heard.
struct PlayDevices {
    Console& console;
    Keyboard& keyboard;
    FullSpeedClock& clock;
    Display& window;
    Speaker& speaker;
};

// The match of a play command on those devices: its recordings (GIF, replay, page), the
// league's match it names, and the run. `show_labels` is handed the robots' labels, to draw
// over the window. A recording needs no window: where none opens, nobody watches and the clock
// waits no more. Returns the exit status.
int play_match(const PlayCommand& command, const PlayDevices& devices,
               const std::function<void(RobotLabels&)>& show_labels = {});

}  // namespace vx
