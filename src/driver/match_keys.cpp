#include "driver/match_keys.h"

#include <utility>

#include "display/status.h"
#include "driver/match_loop.h"
#include "driver/startup.h"
#include "support/clock_seconds.h"
#include "support/concat.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr Key pause_key = ' ';
constexpr Key step_key = '.';
constexpr Key back_key = ',';
constexpr Key faster_key = '+';
constexpr Key slower_key = '-';

// How long a pause waits between looks at the keyboard. A key typed in the terminal, or in a
// window that wakes on its events, ends the wait as it comes; otherwise the program sleeps this
// long (a window that cannot wait on its events, a terminal the run is in the background of).
constexpr int key_look_ms = 40;
// The note stands on the row after the six status rows; its fixed width covers the last one.
constexpr int note_rows_down = 6;
constexpr std::size_t note_width = 60;
constexpr int note_color = 14;

bool is_step(Key key) {
    return key == step_key || key == key_right;
}
bool is_back(Key key) {
    return key == back_key || key == key_left;
}
bool is_watching_key(Key key) {
    return key == pause_key || key == faster_key || key == slower_key || is_step(key) ||
           is_back(key);
}

// Q always ends the match; N only when another match follows.
bool ends_match(const Game& game, Key key) {
    return key == 'Q' || (key == 'N' && game.settings.match_count > 1);
}

std::string hundredths_text(std::uint16_t delay) {
    const int cents = delay % 100;
    return concat({int_to_text(delay / 100), cents < 10 ? ".0" : ".", int_to_text(cents)});
}

}  // namespace

std::string match_caption(const Game& game) {
    return std::string(product_name) + " - match " + std::to_string(game.match_number) +
           " - seed " + std::to_string(game.seed);
}

std::string speed_text(std::uint16_t delay) {
    return delay == 0 ? "full speed" : concat({"delay ", hundredths_text(delay), " s"});
}

std::uint16_t PaceSteps::at(int level) const {
    const int base = *base_;
    if (base == 0) return level <= 0 ? 0 : static_cast<std::uint16_t>(1 << (level - 1));
    return static_cast<std::uint16_t>(level >= 0 ? base << level : base >> -level);
}

// A delay that is not where the steps left it (none taken yet) is the new base.
void PaceSteps::begin(std::uint16_t delay) {
    if (base_ && at(level_) == delay) return;
    base_ = delay;
    level_ = 0;
}

std::uint16_t PaceSteps::faster(std::uint16_t delay) {
    begin(delay);
    if (delay == 0) return 0;
    return at(--level_);
}

std::uint16_t PaceSteps::slower(std::uint16_t delay) {
    begin(delay);
    if (at(level_ + 1) > slowest || at(level_ + 1) == delay) return delay;
    return at(++level_);
}

void Watch::match_started(Game& game) {
    moments_.match_started(game);
}

void Watch::match_ended(Game& game) {
    paused_ = false;
    // A Q typed as the match ended still ends the run; an N belonged to this match.
    if (held_ == 'N') held_.reset();
    erase_note(game);
}

Key Watch::tick_key(Game& game) {
    if (held_) return *std::exchange(held_, std::nullopt);
    while (!paused_ && game.keyboard.keypressed()) {
        const Key key = upper_key(game.keyboard.readkey());
        if (!is_watching_key(key)) return key;
        act_running(game, key);
    }
    return 0;
}

bool Watch::ends_wait(Game& game) {
    while (game.keyboard.keypressed()) {
        const Key key = upper_key(game.keyboard.readkey());
        if (is_watching_key(key)) {
            act_running(game, key);
            if (paused_) return true;
        } else if (ends_match(game, key)) {
            held_ = key;
            return true;
        }
        // Any other key does nothing in any tick.
    }
    return false;
}

bool Watch::skips_wait(const Game& game) const {
    return paused_ || ends_match(game, game.tick_key) ||
           (points_ != nullptr && points_->ahead(game));
}

void Watch::act_running(Game& game, Key key) {
    if (key == pause_key) {
        paused_ = true;
    } else if (key == faster_key || key == slower_key) {
        change_speed(game, key);
    }
    // Steps, forward or back, wait for a pause.
}

void Watch::tick_played(Game& game) {
    moments_.tick_played(game);
    if (points_ != nullptr && points_->take_due(game)) paused_ = true;
    if (paused_) pause(game);
}

// Takes every key typed while paused. Steps back typed one after another are taken together:
// the match is replayed once, to where the last of them leads.
void Watch::pause(Game& game) {
    show(game);
    std::uint32_t back = 0;
    auto go_back = [&] {
        moments_.go_back_to(game, game.tick - std::exchange(back, 0));
        show(game);
    };
    for (;;) {
        const bool waiting = game.keyboard.keypressed();
        if (!waiting && back > 0) {
            go_back();
            continue;
        }
        const Key key = waiting ? upper_key(game.keyboard.readkey()) : wait_for_key(game);
        if (is_back(key)) {
            if (back < game.tick) ++back;
            continue;
        }
        if (back > 0) go_back();
        if (key == pause_key) {
            paused_ = false;
            // The pace goes on from now: the next paced tick takes the whole delay.
            game.last_pace_time = clock_seconds(game.clock);
            show(game);
            return;
        }
        if (is_step(key)) {
            play_step(game);
            moments_.tick_played(game);
            if (points_ != nullptr) points_->take_due(game);  // it is shown already
            show(game);
            if (match_over(game)) return;
        } else if (key == faster_key || key == slower_key) {
            change_speed(game, key);
        } else if (ends_match(game, key)) {
            game.tick_key = key;
            return;
        }
    }
}

// Waits until a key comes; when none can come any more, the match goes on as if resumed. The
// keyboard waits on the terminal itself; while a window is open, the clock waits on its events.
Key Watch::wait_for_key(Game& game) {
    game.console.flush();
    while (!game.keyboard.keypressed()) {
        if (game.keyboard.ended()) return pause_key;
        if (!game.keyboard.wait_for_key(key_look_ms)) game.clock.wait_for_input(key_look_ms);
    }
    return upper_key(game.keyboard.readkey());
}

void Watch::change_speed(Game& game, Key key) {
    MatchSettings& s = game.settings;
    s.pace_delay =
        key == faster_key ? pace_steps_.faster(s.pace_delay) : pace_steps_.slower(s.pace_delay);
    show_speed(game);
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
        write_note(game,
                   "Match " + std::to_string(game.match_number) + tick + " - " + speed + paused);
    } else {
        erase_note(game);
    }
}

// While the match runs, the terminal has only the note to show a new speed in.
void Watch::show_speed(Game& game) {
    if (paused_ || game.settings.graphics_on) return show(game);
    write_note(game, "Match " + std::to_string(game.match_number) + " - " +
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
