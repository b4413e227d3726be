#pragma once

#include <optional>
#include <string>

namespace vx {

// What --pause-on waits for, for one robot.
struct PauseEvent {
    enum class Kind { hit, death, fire, line };
    std::string robot;  // its number or name, as given
    Kind kind = Kind::hit;
    int line = 0;  // the source line, for Kind::line
};

// Reads "ROBOT:hit", "ROBOT:death", "ROBOT:fire" or "ROBOT:line N"; none for any other text.
std::optional<PauseEvent> parse_pause_event(const std::string& text);

}  // namespace vx
