#pragma once

#include <array>
#include <string>

namespace vx {

struct Game;

constexpr int title_rows = 6;

// The product name in block letters: six lines of 70 characters (UTF-8), each lit cell a full
// block followed by its shaded shadow.
std::array<std::string, title_rows> text_title_lines();

// The block-letter title on the console for seven seconds, then back to the saved text mode.
void show_text_title(Game& game);

}  // namespace vx
