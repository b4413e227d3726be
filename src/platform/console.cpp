#include "platform/console.h"

#include <array>

namespace vx {

namespace {

constexpr std::array<int, 16> ansi_colors = {30, 34, 32, 36, 31, 35, 33, 37,
                                             90, 94, 92, 96, 91, 95, 93, 97};
constexpr std::size_t flush_threshold = 1 << 16;

}  // namespace

void Console::note_below(int rows_down, std::string_view text) {
    cursor_to_column_one(0);
    for (int row = 0; row < rows_down; ++row)
        line_end();
    write(text);
    cursor_to_column_one(rows_down);
}

StreamConsole::StreamConsole(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {
    buffer_.reserve(flush_threshold);
}

StreamConsole::~StreamConsole() {
    if (terminal_) put("\x1b[0m");
    flush();
}

void StreamConsole::put(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= flush_threshold) flush();
}

void StreamConsole::write(std::string_view text) {
    if (text.empty()) return;
    put(text);
    at_column_one_ = false;
}

void StreamConsole::line_end() {
    put("\n");
    at_column_one_ = true;
}

void StreamConsole::text_color(int color) {
    if (!terminal_) return;
    put("\x1b[");
    put(std::to_string(ansi_colors[static_cast<std::size_t>(color & 15)]));
    put("m");
}

void StreamConsole::clear_screen() {
    if (!terminal_) return;
    put("\x1b[2J\x1b[H");
    at_column_one_ = true;
}

void StreamConsole::set_text_mode(int mode) {
    mode_ = mode;
    clear_screen();
}

void StreamConsole::cursor_to_column_one(int rows_up) {
    if (terminal_) {
        if (rows_up > 0) put("\x1b[" + std::to_string(rows_up) + "A");
        put("\r");
    } else if (!at_column_one_) {
        // A log has no cursor: each refresh simply starts on a line of its own.
        put("\n");
    }
    at_column_one_ = true;
}

void StreamConsole::flush() {
    if (!buffer_.empty()) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
        buffer_.clear();
    }
    std::fflush(out_);
}

void StreamConsole::note_below(int rows_down, std::string_view text) {
    if (terminal_) return Console::note_below(rows_down, text);
    const std::size_t end = text.find_last_not_of(' ');
    if (end == std::string_view::npos) return;
    cursor_to_column_one(0);
    write(text.substr(0, end + 1));
    line_end();
}

}  // namespace vx
