#include "display/text_title.h"

#include <algorithm>
#include <string_view>

#include "game/game.h"

namespace vx {

namespace {

constexpr int title_text_mode = 3;
constexpr int title_color = 11;
constexpr int after_color = 7;
constexpr int title_milliseconds = 7000;
constexpr std::size_t line_width = 70;
constexpr std::size_t left_margin = 11;

// One lit cell: a full block and the medium shade that is its shadow.
constexpr std::string_view lit_cell = "\u2588\u2592";

// The letters V A R K O N I X; "#" is a lit cell two columns wide, a space one column. Cells may
// sit on any column, which lets the slanted strokes of V, N and X step by half a cell.
constexpr std::array<std::array<std::string_view, title_rows>, 8> letters = {{
    {"#   #", "#   #", "#   #", " # #", " # #", "  #"},
    {" ##", "#  #", "#  #", "###", "#  #", "#  #"},
    {"##", "#  #", "#  #", "##", "# #", "#  #"},
    {"#  #", "# #", "##", "# #", "#  #", "#  #"},
    {" ##", "#  #", "#  #", "#  #", "#  #", " ##"},
    {"#    #", "##  #", "# # #", "#  ##", "#    #", "#    #"},
    {"###", "  #", "  #", "  #", "  #", "###"},
    {"#   #", " # #", "  #", "  #", " # #", "#   #"},
}};

// Columns a pattern row covers on screen.
std::size_t screen_width(std::string_view pattern) {
    std::size_t width = 0;
    for (char c : pattern)
        width += c == '#' ? 2 : 1;
    return width;
}

std::string drawn(std::string_view pattern, std::size_t width) {
    std::string out;
    for (char c : pattern) {
        if (c == '#') {
            out += lit_cell;
        } else {
            out += ' ';
        }
    }
    out.append(width - screen_width(pattern), ' ');
    return out;
}

}  // namespace

std::array<std::string, title_rows> text_title_lines() {
    std::array<std::string, title_rows> lines;
    lines.fill(std::string(left_margin, ' '));
    std::size_t used = left_margin;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        std::size_t width = 0;
        for (std::string_view row : letters[k])
            width = std::max(width, screen_width(row));
        const std::string gap = k + 1 < letters.size() ? " " : "";
        for (int i = 0; i < title_rows; ++i) {
            lines[static_cast<std::size_t>(i)] +=
                drawn(letters[k][static_cast<std::size_t>(i)], width) + gap;
        }
        used += width + gap.size();
    }
    for (std::string& line : lines)
        line.append(line_width - used, ' ');
    return lines;
}

void show_text_title(Game& game) {
    Console& console = game.console;
    console.clear_screen();
    console.set_text_mode(title_text_mode);
    console.text_color(title_color);
    console.line_end();
    console.line_end();
    for (const std::string& line : text_title_lines()) {
        console.write(line);
        console.line_end();
    }
    console.line_end();
    console.line_end();
    console.text_color(after_color);
    game.wait(title_milliseconds);
    console.set_text_mode(game.saved_text_mode);
}

}  // namespace vx
