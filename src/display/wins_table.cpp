#include "display/wins_table.h"

#include "display/report_lines.h"
#include "game/robot.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr int nobody_overall_color = 14;

// The robot with the most wins, 0 when nobody won a match. Strictly more: among equal wins the
// lowest number leads.
int overall_leader(std::span<const RobotWins> robots) {
    int leader = 0;
    std::uint64_t best = 0;
    for (std::size_t i = 0; i < robots.size(); ++i) {
        if (robots[i].wins > best) {
            best = robots[i].wins;
            leader = static_cast<int>(i) + 1;
        }
    }
    return leader;
}

}  // namespace

std::string winner_line(std::string_view name, int r, std::string_view what) {
    return "The winner is " + upper_case(name) + " #" + int_to_text(r) + " (" + std::string(what) +
           ").";
}

void write_wins_table(Console& console, std::span<const RobotWins> robots) {
    line_ends(console, 3);
    for (std::size_t i = 0; i < robots.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        write_line(console, robot_color(r),
                   int_to_text(r) + "-" + std::string(robots[i].name) + " made " +
                       std::to_string(robots[i].wins) + " wins.");
    }
    const int leader = overall_leader(robots);
    if (leader != 0) {
        const RobotWins& best = robots[static_cast<std::size_t>(leader - 1)];
        console.text_color(robot_color(leader));
        line_ends(console, 3);
        write_line(console, robot_color(leader),
                   winner_line(best.name, leader, std::to_string(best.wins) + " wins"));
    } else {
        console.text_color(nobody_overall_color);
        console.line_end();
        write_line(console, nobody_overall_color, "Nobody wins!");
    }
}

}  // namespace vx
