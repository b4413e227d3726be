#include "display/report_lines.h"

namespace vx {

void line_ends(Console& console, int n) {
    for (int i = 0; i < n; ++i)
        console.line_end();
}

void write_line(Console& console, int color, std::string_view text) {
    console.text_color(color);
    console.write_file_text(text);
    console.line_end();
}

}  // namespace vx
