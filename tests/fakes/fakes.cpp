#include "fakes/fakes.h"

#include <sstream>

namespace vx::fake {

void FakeConsole::write_file_text(std::string_view text) {
    if (!terminal) return write(text);
    std::string shown;
    append_caret_form(shown, text);
    write(shown);
}

void FakeConsole::write(std::string_view text) {
    if (!pieces.empty() && pieces.back().color == color_) {
        pieces.back().text.append(text);
    } else {
        pieces.push_back({color_, std::string(text)});
    }
}

void FakeConsole::line_end() {
    write("\n");
}

void FakeConsole::set_text_mode(int mode) {
    mode_ = mode;
    modes_set.push_back(mode);
    ++clears;
}

void FakeConsole::cursor_to_column_one(int rows_up) {
    cursor_moves.push_back(rows_up);
}

std::string FakeConsole::text() const {
    std::string all;
    for (const Piece& p : pieces)
        all += p.text;
    return all;
}

std::string FakeConsole::text_in(int color) const {
    std::string some;
    for (const Piece& p : pieces) {
        if (p.color == color) some += p.text;
    }
    return some;
}

TimeOfDay FakeClock::time_of_day() {
    long long ms = now_ms % (24LL * 3600 * 1000);
    return {static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60),
            static_cast<int>(ms / 1000 % 60), static_cast<int>(ms / 10 % 100)};
}

void FakeClock::delay(int milliseconds) {
    delays.push_back(milliseconds);
    now_ms += milliseconds;
}

void FakeClock::set(int hours, int minutes, int seconds, int hundredths) {
    now_ms = ((hours * 60LL + minutes) * 60 + seconds) * 1000 + hundredths * 10LL;
}

int ScriptedRandom::next(int n) {
    asked.push_back(n);
    if (values_.empty()) return fallback_.next(n);
    int v = values_.front();
    values_.pop_front();
    return n > 0 ? ((v % n) + n) % n : 0;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace vx::fake
