#include "display/status.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "game/game.h"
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

// A row written piece by piece, cut at `room` characters when the terminal is narrower than it:
// a row that wrapped would push the rows below it down and leave them piling up at every refresh.
// The columns are short texts; the row never needs a buffer of its own.
class RowWriter {
  public:
    RowWriter(Console& console, std::size_t room) : console_(console), room_(room) {}
    void write(std::string_view text, bool from_file = false) {
        const std::string_view part = text.substr(0, std::min(text.size(), room_));
        if (from_file) {
            console_.write_file_text(part);
        } else {
            console_.write(part);
        }
        room_ -= part.size();
    }

  private:
    Console& console_;
    std::size_t room_;
};

constexpr std::size_t label_width = 7;
constexpr std::size_t unlimited = std::string::npos;
// Ends the first row where the rows are cut.
constexpr std::string_view cut_mark = ">>";

template <typename Column>
void write_row(Game& game, std::size_t room, const char* label, Column column) {
    RowWriter row(game.console, room);
    row.write(label);
    for (int r = 1; r <= game.robot_count; ++r)
        row.write(column(game.robot(r), r));
}

std::size_t name_row_width(const Game& game) {
    std::size_t width = label_width;
    for (int r = 1; r <= game.robot_count; ++r)
        width += 2 + int_to_text(r).size() + std::max(name_width, game.robot(r).name.size());
    return width;
}

// The names come from the configuration file.
void write_name_row(Game& game, std::size_t room) {
    const bool cut = room != unlimited && name_row_width(game) > room;
    RowWriter row(game.console, cut ? room - cut_mark.size() : room);
    row.write("Robot: ");
    for (int r = 1; r <= game.robot_count; ++r) {
        row.write("#");
        row.write(int_to_text(r));
        row.write(" ");
        row.write(pad_right(game.robot(r).name, name_width), true);
    }
    if (cut) game.console.write(cut_mark);
}

// Rows as wide as the terminal allows, one column short of its edge.
std::size_t row_room(const Game& game) {
    const int columns = game.console.columns();
    if (columns <= static_cast<int>(label_width + cut_mark.size())) return unlimited;
    return static_cast<std::size_t>(columns - 1);
}

}  // namespace

void write_status_rows(Game& game) {
    Console& console = game.console;
    console.text_color(status_color);
    console.cursor_to_column_one(0);

    const std::size_t room = row_room(game);
    write_name_row(game, room);
    console.line_end();
    write_row(game, room, "Armor: ", [](const Robot& b, int) {
        return value_column(int_to_text(b.armor) + "%");
    });
    console.line_end();
    write_row(game, room, "Locat: ", [](const Robot& b, int) {
        return value_column(rounded(b.x) + "," + rounded(b.y));
    });
    console.line_end();
    write_row(game, room,
              "Dir.:  ", [](const Robot& b, int) { return value_column(int_to_text(b.heading)); });
    console.line_end();
    write_row(game, room,
              "Speed: ", [](const Robot& b, int) { return value_column(int_to_text(b.speed)); });
    console.line_end();
    write_row(game, room,
              "Heat:  ", [](const Robot& b, int) { return value_column(int_to_text(b.heat)); });

    // Back to the first row, so the next refresh covers this one.
    console.cursor_to_column_one(rows_above_last);
}

}  // namespace vx
