#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "game/observer.h"
#include "game/random.h"
#include "game/robot.h"
#include "graphics/graphics.h"
#include "image/screen_recorder.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "sound/speaker.h"

namespace vx {

struct MatchSettings {
    std::int16_t graphics_driver = 0;
    std::uint16_t status_interval = 10;
    std::uint16_t pace_period = 2;
    std::uint16_t lines_per_tick = 2;
    bool graphics_on = true;
    bool title_on = true;
    bool sound_on = true;
    bool bars_on = false;
    std::uint16_t pace_delay = 0;
    std::uint16_t match_count = 1;
    std::int16_t max_missiles = 4;
};

// The platform services a run uses.
struct Services {
    Console& console;
    Keyboard& keyboard;
    Clock& clock;
    Random& random;
    Speaker& speaker;
    Graphics& graphics;
};

// Everything a run knows: settings, robots, counters and the services. Passed explicitly.
struct Game {
    explicit Game(const Services& s)
        : console(s.console),
          keyboard(s.keyboard),
          clock(s.clock),
          random(s.random),
          speaker(s.speaker),
          graphics(s.graphics) {}

    Console& console;
    Keyboard& keyboard;
    Clock& clock;
    Random& random;
    Speaker& speaker;
    Graphics& graphics;

    MatchSettings settings;
    std::string config_file_name;
    // The master seed of the random streams, named with the match in the window's title.
    std::uint64_t seed = 0;
    int saved_text_mode = 3;

    // Robots 1..robot_count (index 0 unused).
    std::array<Robot, max_robots + 1> robots{};
    std::int16_t robot_count = 0;
    std::int16_t alive_count = 0;

    // Match loop counters. A match number counts as far as a batch does.
    std::uint64_t match_number = 0;
    std::uint32_t tick = 0;  // ticks played in the current match
    std::uint16_t status_counter = 0;
    std::uint16_t pace_counter = 0;
    double last_pace_time = 0.0;
    Key tick_key = 0;
    // The most ticks a match may last (0: no limit).
    std::uint32_t max_ticks = 0;

    // Attached by the command line: a statement trace, and where compile hints and warnings go
    // (standard error in a run). None in tests that do not ask for them.
    MatchObserver* observer = nullptr;
    std::ostream* diagnostics = nullptr;
    bool listings_on = true;  // off where nobody reads them

    // The graphics mode, known after graphics start-up.
    int max_x = 0;
    int max_y = 0;
    int max_color = 0;

    // Set when the screen of the first match is recorded; with the text display the battle is
    // then drawn in memory for the recording alone.
    ScreenRecorder* recorder = nullptr;
    // Whether the battle is drawn on the graphics screen.
    bool draws() const { return settings.graphics_on || recorder != nullptr; }

    Robot& robot(int r) { return robots[static_cast<std::size_t>(r)]; }
    const Robot& robot(int r) const { return robots[static_cast<std::size_t>(r)]; }
    // Robots 1..robot_count whose armor is above 0.
    std::int16_t live_robots() const {
        std::int16_t alive = 0;
        for (int r = 1; r <= robot_count; ++r) {
            if (robot(r).alive()) ++alive;
        }
        return alive;
    }
    // The match has lasted as long as it may: it ends with nobody winning.
    bool at_tick_limit() const { return max_ticks > 0 && tick >= max_ticks; }
    // A uniform random integer 0..n-1.
    int random_below(int n) { return random.next(n); }
    // Every wait shows what was written so far first.
    void wait(int milliseconds) {
        console.flush();
        clock.delay(milliseconds);
    }
};

}  // namespace vx
