#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

class TerminalGuard;

// Standard output could not take what was written; `error()` is the system's error number.
class OutputError : public std::runtime_error {
  public:
    explicit OutputError(int error) : std::runtime_error("cannot write"), error_(error) {}
    int error() const { return error_; }

  private:
    int error_;
};

// The text console: coloured text, line ends, clearing and the few cursor moves the game needs.
class Console {
  public:
    virtual ~Console() = default;
    virtual void write(std::string_view text) = 0;
    // Text that holds bytes read from a file (a listing line, a robot's name). On a terminal its
    // control characters are shown in caret form (^[ for Esc), so that a file cannot send
    // commands to the terminal.
    virtual void write_file_text(std::string_view text) { write(text); }
    virtual void line_end() = 0;
    // Colour 0..15 of the standard palette for the text written afterwards.
    virtual void text_color(int color) = 0;
    virtual void clear_screen() = 0;
    virtual int text_mode() const = 0;
    // Setting a text mode clears the screen.
    virtual void set_text_mode(int mode) = 0;
    // Moves the cursor to column 1, `rows_up` rows above the current one.
    virtual void cursor_to_column_one(int rows_up) = 0;
    // Writes out what is buffered; throws OutputError when that fails.
    virtual void flush() = 0;
    // Writes `text` at the start of the row `rows_down` rows below the cursor's and comes back
    // to column 1 of the cursor's row; blank text covers an earlier note of the same width.
    virtual void note_below(int rows_down, std::string_view text);
    // True once after the screen was handed to someone else and back (the run was stopped and
    // continued): what should be on it must be written again.
    virtual bool take_screen_lost() { return false; }
    // False for a console that writes nowhere: text meant for it need not even be formatted.
    virtual bool shows_text() const { return true; }
    // The width of the terminal in columns; 0 when the console is no terminal or its width is
    // unknown.
    virtual int columns() const { return 0; }
    // Whether descriptor `fd` writes to the very terminal the console writes to.
    virtual bool shares_terminal_with(int /*fd*/) const { return false; }
};

// A console that shows nothing: for battles played unseen.
class SilentConsole : public Console {
  public:
    void write(std::string_view) override {}
    void line_end() override {}
    void text_color(int) override {}
    void clear_screen() override {}
    int text_mode() const override { return 3; }
    void set_text_mode(int) override {}
    void cursor_to_column_one(int) override {}
    void flush() override {}
    void note_below(int, std::string_view) override {}
    bool shows_text() const override { return false; }
};

// The console on a stream: ANSI codes when it is a terminal, plain text otherwise.
class StreamConsole : public Console {
  public:
    StreamConsole(std::FILE* out, bool terminal);
    ~StreamConsole() override;
    StreamConsole(const StreamConsole&) = delete;
    StreamConsole& operator=(const StreamConsole&) = delete;

    void write(std::string_view text) override;
    void write_file_text(std::string_view text) override;
    void line_end() override;
    void text_color(int color) override;
    void clear_screen() override;
    int text_mode() const override { return mode_; }
    void set_text_mode(int mode) override;
    void cursor_to_column_one(int rows_up) override;
    void flush() override;
    // A log has no rows to come back to: a note is a line of its own, a blank one nothing.
    void note_below(int rows_down, std::string_view text) override;
    bool take_screen_lost() override;
    int columns() const override;
    bool shares_terminal_with(int fd) const override;

    bool terminal() const { return terminal_; }
    // The guard is told where the cursor stands after every flush, and tells of a continued run.
    void attach(TerminalGuard* guard) { guard_ = guard; }

  private:
    void put(std::string_view bytes);
    void write_out();

    std::FILE* out_;
    bool terminal_;
    TerminalGuard* guard_ = nullptr;
    bool at_column_one_ = true;
    // Rows of text below the cursor's row, and whether that row holds text.
    int rows_below_ = 0;
    bool row_used_ = false;
    // After a failed write the rest is dropped: the failure has been reported once.
    bool failed_ = false;
    int mode_ = 3;
    std::string buffer_;
};

// Appends `text` with each control character (bytes below 32, and 127) in caret form: ^[ for Esc,
// ^I for a tab, ^? for 127.
void append_caret_form(std::string& out, std::string_view text);
// The same as a string: what a line of standard error shows of a name or of text from a file, so
// that neither can send commands to the terminal nor break the line (a newline is ^J).
std::string caret_form(std::string_view text);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the run opens
// takes its place. Descriptor 1 is opened for reading only: writing to it fails as it would on a
// closed descriptor.
void reserve_standard_descriptors();

}  // namespace vx
