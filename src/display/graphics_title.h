#pragma once

namespace vx {

struct Game;

// The title on the graphics screen: a scatter of grey and white dots, the product name in large
// letters with a shadow where the palette allows one, then a seven-second pause.
void show_graphics_title(Game& game);

}  // namespace vx
