/*
 * Parses one pause event into a robot, a kind and, for a line event, its number, giving nullopt
 * for malformed text. Splitting at the last colon lets the robot's name contain colons.
 */
#include "driver/pause_event.h"

#include <charconv>

#include "support/text.h"

namespace vx {

std::optional<PauseEvent> parse_pause_event(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    // "R:line N" or "R:line:N": the robot's name ends at the colon before the event.
    std::string robot = text.substr(0, colon);
    std::string event = upper_case(trim(text.substr(colon + 1)));
    if (robot.size() > 5 && upper_case(robot.substr(robot.size() - 5)) == ":LINE") {
        event = "LINE " + event;
        robot = robot.substr(0, robot.size() - 5);
    }
    PauseEvent e{trim(robot), PauseEvent::Kind::hit, 0};
    if (e.robot.empty()) return std::nullopt;
    if (event == "HIT") return e;
    if (event == "DEATH") return e.kind = PauseEvent::Kind::death, e;
    if (event == "FIRE") return e.kind = PauseEvent::Kind::fire, e;
    if (!event.starts_with("LINE ")) return std::nullopt;
    const std::string number = trim(event.substr(5));
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, e.line);
    // The whole text must be a number from 1 up: "7x" stops early, and an overflow sets the error.
    if (number.empty() || stop != end || error != std::errc{} || e.line < 1) return std::nullopt;
    e.kind = PauseEvent::Kind::line;
    return e;
}

}  // namespace vx
