#include "driver/results.h"

#include <cstdint>
#include <string>
#include <vector>

#include "display/report_lines.h"
#include "display/wins_table.h"
#include "driver/startup.h"
#include "game/game.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr int no_winner_color = 7;
constexpr int banner_color = 7;

// Wins are kept in a 16-bit word and read as an unsigned count.
std::uint16_t wins_of(const Robot& robot) {
    return static_cast<std::uint16_t>(robot.wins);
}

struct Survivors {
    int count = 0;
    int last = 0;  // the highest-numbered robot alive
};

Survivors count_survivors(const Game& game) {
    Survivors s;
    for (int r = 1; r <= game.robot_count; ++r) {
        if (game.robot(r).alive()) {
            ++s.count;
            s.last = r;
        }
    }
    return s;
}

// The winner of the match, or nobody (also when the tick limit ended it); nothing when a key
// stopped it with robots standing.
void write_match_outcome(Game& game) {
    const Survivors s = count_survivors(game);
    if (s.count > 1 && !game.at_tick_limit()) return;
    write_line(game.console, s.count == 1 ? robot_color(s.last) : no_winner_color,
               match_result_line(game));
}

void credit_win(Game& game) {
    const Survivors s = count_survivors(game);
    if (s.count != 1) return;
    Robot& winner = game.robot(s.last);
    winner.wins = static_cast<std::int16_t>(wins_of(winner) + 1);
}

std::vector<RobotWins> wins_table(const Game& game) {
    std::vector<RobotWins> table;
    for (int r = 1; r <= game.robot_count; ++r)
        table.push_back({game.robot(r).name, wins_of(game.robot(r))});
    return table;
}

void leave_graphics(Game& game) {
    if (!game.settings.graphics_on) return;
    game.graphics.restorecrtmode();
    game.console.set_text_mode(game.saved_text_mode);
}

void write_closing_banner(Console& console) {
    line_ends(console, 2);
    console.text_color(banner_color);
    print_banner(console);
    console.flush();
}

}  // namespace

std::string match_result_line(const Game& game) {
    const Survivors s = count_survivors(game);
    if (s.count == 1) {
        const Robot& winner = game.robot(s.last);
        return winner_line(winner.name, s.last, int_to_text(winner.armor) + "%");
    }
    return s.count == 0 || game.at_tick_limit() ? "Nobody wins!" : "";
}

void report_match_end(Game& game) {
    const MatchSettings& s = game.settings;
    // With the status rows on screen, these and the next two line ends step below them.
    if (!s.graphics_on) line_ends(game.console, 4);
    if (s.match_count > 1 && game.alive_count <= 1) credit_win(game);
    if (s.match_count > 1) {
        line_ends(game.console, 2);
        write_match_outcome(game);
    }
}

void report_final(Game& game) {
    const MatchSettings& s = game.settings;
    Console& console = game.console;
    leave_graphics(game);
    if (s.match_count >= 1) {
        if (s.match_count == 1) line_ends(console, 2);
        write_match_outcome(game);
    }
    if (s.match_count > 1) write_wins_table(console, wins_table(game));
    write_closing_banner(console);
}

void report_window_closed(Game& game) {
    leave_graphics(game);
    write_closing_banner(game.console);
}

}  // namespace vx
