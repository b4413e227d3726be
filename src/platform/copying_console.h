#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace vx {

// A console that passes everything on to another and keeps a copy of the text as a log of it
// would read: no colours, and a line end where the cursor goes back to column 1 of a row that
// holds text. For a report that is shown and also kept.
class CopyingConsole : public Console {
  public:
    explicit CopyingConsole(Console& to) : to_(to) {}

    void write(std::string_view text) override;
    void write_file_text(std::string_view text) override;
    void line_end() override;
    void text_color(int color) override { to_.text_color(color); }
    void clear_screen() override { to_.clear_screen(); }
    int text_mode() const override { return to_.text_mode(); }
    void set_text_mode(int mode) override { to_.set_text_mode(mode); }
    void cursor_to_column_one(int rows_up) override;
    void flush() override { to_.flush(); }
    int columns() const override { return to_.columns(); }
    bool shares_terminal_with(int fd) const override { return to_.shares_terminal_with(fd); }

    const std::string& text() const { return text_; }

  private:
    Console& to_;
    std::string text_;
};

}  // namespace vx
