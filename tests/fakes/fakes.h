#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fakes/unavailable_graphics.h"
#include "game/game.h"
#include "graphics/display.h"
#include "graphics/software_graphics.h"

namespace vx::fake {

// Records what is written, with the colour of each piece.
class FakeConsole : public Console {
  public:
    struct Piece {
        int color;
        std::string text;
    };

    void write(std::string_view text) override;
    // With `terminal` set, as a terminal shows it: control characters in caret form.
    void write_file_text(std::string_view text) override;
    void line_end() override;
    void text_color(int color) override { color_ = color; }
    void clear_screen() override { ++clears; }
    int text_mode() const override { return mode_; }
    void set_text_mode(int mode) override;
    void cursor_to_column_one(int rows_up) override;
    void flush() override { ++flushes; }
    bool take_screen_lost() override { return std::exchange(screen_lost, false); }
    int columns() const override { return width; }

    // Everything written, with "\n" for line ends.
    std::string text() const;
    // The text written in one colour.
    std::string text_in(int color) const;
    int color() const { return color_; }

    std::vector<Piece> pieces;
    std::vector<int> modes_set;
    std::vector<int> cursor_moves;  // rows up of each move to column 1
    int clears = 0;
    int flushes = 0;
    bool screen_lost = false;  // set by a test: the run was stopped and continued
    bool terminal = false;     // file text is shown as on a terminal
    int width = 0;             // the terminal's columns; 0: no terminal

  private:
    int color_ = 7;
    int mode_ = 3;
};

// Keys fed by the test.
class FakeKeyboard : public KeyQueue {
  public:
    void type(std::string_view keys) {
        for (char key : keys)
            push(key);
    }
};

// A clock that moves only when told to, or by the waits made on it.
class FakeClock : public Clock {
  public:
    TimeOfDay time_of_day() override;
    void delay(int milliseconds) override;
    void pause_briefly() override { now_ms += pause_ms; }
    void set(int hours, int minutes, int seconds, int hundredths);

    long long now_ms = 0;  // since midnight
    int pause_ms = 1;
    std::vector<int> delays;
};

// Steady time that moves only by sleeping or when the test moves it.
class FakeStopwatch : public Stopwatch {
  public:
    double now_ms() override { return now; }
    void sleep_ms(double milliseconds) override {
        ++sleeps;
        if (milliseconds > 0) now += milliseconds;
    }
    double now = 0;
    int sleeps = 0;
};

// Plays back a script of values, then (when it runs out) values from a seeded generator.
// Each value is taken modulo the n asked for.
class ScriptedRandom : public Random {
  public:
    explicit ScriptedRandom(std::uint64_t seed = 1) : fallback_(seed) {}
    void script(std::vector<int> values) {
        values_.insert(values_.end(), values.begin(), values.end());
    }
    int next(int n) override;
    std::vector<int> asked;  // the n of every draw

  private:
    std::deque<int> values_;
    SeededRandom fallback_;
};

class FakeSpeaker : public Speaker {
  public:
    void sound(int hertz) override { tones.push_back(hertz); }
    void nosound() override { tones.push_back(0); }
    std::vector<int> tones;  // 0 marks nosound
};

// A complete set of fake services and a fresh Game on them: `fake::World w; Game& g = w.game;`
struct World {
    FakeConsole console;
    FakeKeyboard keyboard;
    FakeClock clock;
    ScriptedRandom random;
    FakeSpeaker speaker;
    HeadlessDisplay display;  // the screen lives in memory; tests read its pixels
    SoftwareGraphics graphics{display};
    Game game{Services{console, keyboard, clock, random, speaker, graphics}};
};

// The lines of `text`, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace vx::fake
