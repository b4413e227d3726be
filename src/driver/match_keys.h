#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "driver/keyframes.h"
#include "driver/pause_points.h"

namespace vx {

struct Game;

// The pace delay as `+` and `-` leave it: each `+` halves it and each `-` doubles it, counted
// from the delay the first of them found, so that a `-` always undoes a `+`. From full speed
// the first `-` gives 0.01 s.
class PaceSteps {
  public:
    // The slowest delay `-` reaches, in hundredths.
    static constexpr std::uint16_t slowest = 1024;

    std::uint16_t faster(std::uint16_t delay);
    std::uint16_t slower(std::uint16_t delay);

  private:
    std::uint16_t at(int level) const;
    void begin(std::uint16_t delay);

    std::optional<std::uint16_t> base_;
    int level_ = 0;  // doublings (negative: halvings) from the base
};

// The keys for watching a match closely. Space pauses and resumes; while paused, `.` plays one
// tick and `,` goes one tick back (the Right and Left arrows likewise); `+` and `-` halve and
// double the pace delay. Q and N keep their meaning, paused or not. These keys act as soon as
// they are typed, at any pace and however many are waiting: they are taken at every look at
// the keyboard (the tick's, all through the pace wait and the pause), not one a tick as the
// game's own keys are.
class Watch {
  public:
    // `points`, when given, are the moments to play to at full speed and pause at.
    explicit Watch(PausePoints* points = nullptr) : points_(points) {}

    // The match has started: its robots are placed and its frame is drawn.
    void match_started(Game& game);
    // The tick's key: the watching keys waiting act, the first other key is the tick's (0 when
    // none) and the keys after it wait. After a pause begins, none is taken.
    Key tick_key(Game& game);
    // One look inside the pace wait: true when the wait ends now, because the match pauses or
    // a key ends it (Q, or N with several matches: the next tick takes it).
    bool ends_wait(Game& game);
    // The tick's pace wait is skipped when the match pauses after it, when its key ends it, and
    // while a moment to pause at is ahead.
    bool skips_wait(const Game& game) const;
    // After every tick of the match: keeps its moment for stepping back, and while paused takes
    // the keys until one lets the match go on.
    void tick_played(Game& game);
    // The match is over: the note below the status rows goes.
    void match_ended(Game& game);

    bool paused() const { return paused_; }

  private:
    // A key for watching, acted on while the match runs.
    void act_running(Game& game, Key key);
    void pause(Game& game);
    Key wait_for_key(Game& game);
    void change_speed(Game& game, Key key);
    void show(Game& game);
    void show_speed(Game& game);
    void write_note(Game& game, const std::string& text);
    void erase_note(Game& game);

    PausePoints* points_;
    KeyFrames moments_;
    PaceSteps pace_steps_;
    std::optional<Key> held_;
    bool paused_ = false;
    bool note_shown_ = false;
};

// The window's caption during a match: the match and the seed.
std::string match_caption(const Game& game);

// "full speed", or the delay between paced ticks ("delay 0.04 s").
std::string speed_text(std::uint16_t delay);

}  // namespace vx
