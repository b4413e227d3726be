#pragma once

#include <cstdint>

#include "lang/game.h"
#include "platform/display.h"
#include "platform/software_graphics.h"

namespace vx {

// Writes nowhere.
class NullConsole : public Console {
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

// Midnight for ever; waits end at once.
class StillClock : public Clock {
  public:
    TimeOfDay time_of_day() override { return {}; }
    void delay(int) override {}
    void pause_briefly() override {}
};

// The services of a game that nobody watches: no text, no key, no waiting, no window, no
// sound; only the random streams of the run's master seed.
struct SilentServices {
    explicit SilentServices(std::uint64_t seed) : random(seed) { display.available = false; }
    SilentServices(const SilentServices&) = delete;
    SilentServices& operator=(const SilentServices&) = delete;

    Services services() { return {console, keyboard, clock, random, speaker, graphics}; }

    NullConsole console;
    KeyQueue keyboard;
    StillClock clock;
    SeededRandom random;
    SilentSpeaker speaker;
    HeadlessDisplay display;
    SoftwareGraphics graphics{display};
};

}  // namespace vx
