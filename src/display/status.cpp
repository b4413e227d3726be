#include "display/status.h"

#include <cmath>
#include <string>

#include "support/text.h"

namespace vx {

namespace {

constexpr int status_color = 7;
constexpr std::size_t name_width = 9;
constexpr std::size_t value_width = 10;
constexpr int rows_above_last = 5;

std::string rounded(double v) {
    return int_to_text(static_cast<std::int32_t>(std::round(v)));
}

// Every row but the first: two spaces, then the value padded to ten characters.
std::string value_column(const std::string& value) {
    return "  " + pad_right(value, value_width);
}

// Written piece by piece: the columns are short texts, the row never needs a buffer of its own.
template <typename Column>
void write_row(Game& game, const char* label, Column column) {
    game.console.write(label);
    for (int r = 1; r <= game.robot_count; ++r)
        game.console.write(column(game.robot(r), r));
}

// The names come from the configuration file.
void write_name_row(Game& game) {
    game.console.write("Robot: ");
    for (int r = 1; r <= game.robot_count; ++r) {
        game.console.write("#");
        game.console.write(int_to_text(r));
        game.console.write(" ");
        game.console.write_file_text(pad_right(game.robot(r).name, name_width));
    }
}

}  // namespace

void write_status_rows(Game& game) {
    Console& console = game.console;
    console.text_color(status_color);
    console.cursor_to_column_one(0);

    write_name_row(game);
    console.line_end();
    write_row(game, "Armor: ", [](const Robot& b, int) {
        return value_column(int_to_text(b.armor) + "%");
    });
    console.line_end();
    write_row(game, "Locat: ", [](const Robot& b, int) {
        return value_column(rounded(b.x) + "," + rounded(b.y));
    });
    console.line_end();
    write_row(game,
              "Dir.:  ", [](const Robot& b, int) { return value_column(int_to_text(b.heading)); });
    console.line_end();
    write_row(game,
              "Speed: ", [](const Robot& b, int) { return value_column(int_to_text(b.speed)); });
    console.line_end();
    write_row(game,
              "Heat:  ", [](const Robot& b, int) { return value_column(int_to_text(b.heat)); });

    // Back to the first row, so the next refresh covers this one.
    console.cursor_to_column_one(rows_above_last);
}

}  // namespace vx
