#include "driver/watch.h"

#include "display/arena.h"
#include "display/status.h"
#include "driver/match_loop.h"
#include "driver/startup.h"
#include "support/concat.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr Key pause_key = ' ';
constexpr Key step_key = '.';
constexpr Key back_key = ',';
constexpr Key faster_key = '+';
constexpr Key slower_key = '-';

// The slowest pace `-` reaches: 1024 hundredths, ten doublings of the first step.
constexpr std::uint16_t slowest_delay = 1024;
// How long a pause sleeps between looks at the keyboard: keys answer at once to the eye, and the
// program sleeps nearly all the time.
constexpr int key_look_ms = 20;
// The note stands on the row after the six status rows; its fixed width covers the last one.
constexpr int note_rows_down = 6;
constexpr std::size_t note_width = 60;
constexpr int note_color = 14;

std::string hundredths_text(std::uint16_t delay) {
    const int cents = delay % 100;
    return concat({int_to_text(delay / 100), cents < 10 ? ".0" : ".", int_to_text(cents)});
}

}  // namespace

std::string match_caption(const Game& game) {
    return std::string(product_name) + " - match " + int_to_text(game.match_number) + " - seed " +
           std::to_string(game.seed);
}

std::uint16_t faster_delay(std::uint16_t delay) {
    return static_cast<std::uint16_t>(delay / 2);
}

std::uint16_t slower_delay(std::uint16_t delay) {
    if (delay == 0) return 1;
    return delay * 2 <= slowest_delay ? static_cast<std::uint16_t>(delay * 2) : delay;
}

std::string speed_text(std::uint16_t delay) {
    return delay == 0 ? "full speed" : concat({"delay ", hundredths_text(delay), " s"});
}

void Watch::match_starting(const Game& game) {
    start_.robots = game.robots;
    start_.alive_count = game.alive_count;
    start_.status_counter = game.status_counter;
    start_.pace_counter = game.pace_counter;
}

void Watch::match_ended(Game& game) {
    paused_ = false;
    erase_note(game);
}

// The tick's key first, then, while paused, every key typed until one lets the match go on.
void Watch::take_keys(Game& game) {
    Key key = game.tick_key;
    while (act_on(game, key)) {
        key = wait_for_key(game);
        game.tick_key = key;
    }
}

bool Watch::act_on(Game& game, Key key) {
    MatchSettings& s = game.settings;
    switch (key) {
        case pause_key:
            paused_ = !paused_;
            show(game);
            return paused_;
        case faster_key:
        case slower_key:
            s.pace_delay =
                key == faster_key ? faster_delay(s.pace_delay) : slower_delay(s.pace_delay);
            show_speed(game);
            return paused_;
        case step_key:
        case key_right:
            return false;  // the next tick is the step; the pause goes on after it
        case back_key:
        case key_left:
            if (paused_) step_back(game);
            return paused_;
        case 'Q':
            return false;
        case 'N':
            return paused_ && s.match_count <= 1;
        case 0:
            // Paused and a tick was played: show where the step led.
            show(game);
            return paused_;
        default:
            return paused_;
    }
}

// Sleeps until a key comes; when none can come any more, the match goes on as if resumed.
Key Watch::wait_for_key(Game& game) {
    game.console.flush();
    while (!game.keyboard.keypressed()) {
        if (game.keyboard.ended()) return pause_key;
        game.clock.delay(key_look_ms);
    }
    return upper_key(game.keyboard.readkey());
}

void Watch::step_back(Game& game) {
    if (game.tick == 0) return;
    replay_match(game, start_, game.tick - 1);
    draw_whole_arena(game);
    show(game);
}

// The window's title, or in the terminal the status rows of this moment and a note below them;
// on resume the note goes.
void Watch::show(Game& game) {
    const std::string speed = speed_text(game.settings.pace_delay);
    const std::string tick = paused_ ? " - tick " + std::to_string(game.tick) : "";
    const std::string paused = paused_ ? " - paused" : "";
    if (game.settings.graphics_on) {
        game.graphics.set_window_title(match_caption(game) + tick + " - " + speed + paused);
    } else if (paused_) {
        write_status_rows(game);
        write_note(game, "Match " + int_to_text(game.match_number) + tick + " - " + speed + paused);
    } else {
        erase_note(game);
    }
}

// While the match runs, the terminal has only the note to show a new speed in.
void Watch::show_speed(Game& game) {
    if (paused_ || game.settings.graphics_on) return show(game);
    write_note(game, "Match " + int_to_text(game.match_number) + " - " +
                         speed_text(game.settings.pace_delay));
}

void Watch::write_note(Game& game, const std::string& text) {
    game.console.text_color(note_color);
    game.console.note_below(note_rows_down, pad_right(text, note_width));
    note_shown_ = true;
}

void Watch::erase_note(Game& game) {
    if (!note_shown_) return;
    game.console.note_below(note_rows_down, std::string(note_width, ' '));
    note_shown_ = false;
}

}  // namespace vx
