#include "driver/pause_points.h"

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
    if (number.empty() || stop != end || error != std::errc{} || e.line < 1) return std::nullopt;
    e.kind = PauseEvent::Kind::line;
    return e;
}

bool PausePoints::take_due(const Game& game) {
    const bool due = due_ || (at_tick_ && game.tick == *at_tick_);
    due_ = false;
    return due;
}

bool PausePoints::follows(int r) const {
    for (const Watched& e : events_) {
        if (e.robot == r && e.kind == PauseEvent::Kind::line) return true;
    }
    return false;
}

void PausePoints::statement_begins(const Game& game, int r, int line) {
    for (const Watched& e : events_) {
        if (e.robot == r && e.kind == PauseEvent::Kind::line &&
            game.robot(r).source.source_line(line) == e.line) {
            due_ = true;
        }
    }
}

void PausePoints::robot_damaged(const Game& game, int k, int armor_before, DamageSource) {
    for (const Watched& e : events_) {
        if (e.robot != k) continue;
        const bool destroyed = armor_before > 0 && !game.robot(k).alive();
        if (e.kind == PauseEvent::Kind::hit || (e.kind == PauseEvent::Kind::death && destroyed)) {
            due_ = true;
        }
    }
}

void PausePoints::tick_ends(const Game& game) {
    for (const Watched& e : events_) {
        const Robot& robot = game.robot(e.robot);
        // The figures start again with each match.
        const std::uint32_t seen = game.tick == 1 ? 0 : shots_seen_[e.robot];
        if (e.kind == PauseEvent::Kind::fire && shots(robot) > seen) due_ = true;
    }
    for (int r = 1; r <= game.robot_count; ++r)
        shots_seen_[r] = shots(game.robot(r));
}

}  // namespace vx
