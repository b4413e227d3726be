#include "platform/copying_console.h"

namespace vx {

void CopyingConsole::write(std::string_view text) {
    to_.write(text);
    text_ += text;
}

void CopyingConsole::write_file_text(std::string_view text) {
    to_.write_file_text(text);
    text_ += text;
}

void CopyingConsole::line_end() {
    to_.line_end();
    text_ += '\n';
}

void CopyingConsole::cursor_to_column_one(int rows_up) {
    to_.cursor_to_column_one(rows_up);
    if (!text_.empty() && text_.back() != '\n') text_ += '\n';
}

}  // namespace vx
