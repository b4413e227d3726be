#include "driver/results.h"

#include <cstdint>
#include <string>

#include "driver/startup.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr int no_winner_color = 7;
constexpr int nobody_overall_color = 14;
constexpr int banner_color = 7;

void line_ends(Console& console, int n) {
    for (int i = 0; i < n; ++i)
        console.line_end();
}

int robot_color(int r) {
    return r + 1;
}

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

// The lines name robots, whose names come from the configuration file.
void write_line(Console& console, int color, const std::string& text) {
    console.text_color(color);
    console.write_file_text(text);
    console.line_end();
}

// "The winner is NAME #r (what)."
std::string winner_line(const Game& game, int r, const std::string& what) {
    return "The winner is " + upper_case(game.robot(r).name) + " #" + int_to_text(r) + " (" + what +
           ").";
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

void write_wins_table(Game& game) {
    Console& console = game.console;
    line_ends(console, 3);
    int leader = 0;
    std::uint16_t best = 0;
    for (int r = 1; r <= game.robot_count; ++r) {
        const Robot& robot = game.robot(r);
        // Strictly more: among equal counts the lowest number leads.
        if (wins_of(robot) > best) {
            best = wins_of(robot);
            leader = r;
        }
        write_line(
            console, robot_color(r),
            int_to_text(r) + "-" + robot.name + " made " + int_to_text(wins_of(robot)) + " wins.");
    }
    if (best > 0) {
        console.text_color(robot_color(leader));
        line_ends(console, 3);
        write_line(console, robot_color(leader),
                   winner_line(game, leader, int_to_text(best) + " wins"));
    } else {
        console.text_color(nobody_overall_color);
        console.line_end();
        write_line(console, nobody_overall_color, "Nobody wins!");
    }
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
        return winner_line(game, s.last, int_to_text(game.robot(s.last).armor) + "%");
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
    if (s.match_count > 1) write_wins_table(game);
    write_closing_banner(console);
}

void report_window_closed(Game& game) {
    leave_graphics(game);
    write_closing_banner(game.console);
}

}  // namespace vx
