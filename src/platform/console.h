#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vx {

// The text console: coloured text, line ends, clearing and the few cursor moves the game needs.
class Console {
  public:
    virtual ~Console() = default;
    virtual void write(std::string_view text) = 0;
    virtual void line_end() = 0;
    // Colour 0..15 of the standard palette for the text written afterwards.
    virtual void text_color(int color) = 0;
    virtual void clear_screen() = 0;
    virtual int text_mode() const = 0;
    // Setting a text mode clears the screen.
    virtual void set_text_mode(int mode) = 0;
    // Moves the cursor to column 1, `rows_up` rows above the current one.
    virtual void cursor_to_column_one(int rows_up) = 0;
    virtual void flush() = 0;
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
};

// The console on a stream: ANSI codes when it is a terminal, plain text otherwise.
class StreamConsole : public Console {
  public:
    StreamConsole(std::FILE* out, bool terminal);
    ~StreamConsole() override;
    StreamConsole(const StreamConsole&) = delete;
    StreamConsole& operator=(const StreamConsole&) = delete;

    void write(std::string_view text) override;
    void line_end() override;
    void text_color(int color) override;
    void clear_screen() override;
    int text_mode() const override { return mode_; }
    void set_text_mode(int mode) override;
    void cursor_to_column_one(int rows_up) override;
    void flush() override;

    bool terminal() const { return terminal_; }

  private:
    void put(std::string_view bytes);

    std::FILE* out_;
    bool terminal_;
    bool at_column_one_ = true;
    int mode_ = 3;
    std::string buffer_;
};

}  // namespace vx
