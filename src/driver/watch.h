#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lang/game.h"

namespace vx {

// What a match starts from, taken before its robots are placed: replaying the match from here
// with its random stream gives every tick of it again.
struct MatchStart {
    std::array<Robot, max_robots + 1> robots{};
    std::int16_t alive_count = 0;
    std::uint16_t status_counter = 0;
    std::uint16_t pace_counter = 0;
};

// The keys for watching a match closely. Space pauses and resumes; while paused, `.` plays one
// tick and `,` goes one tick back (the Right and Left arrows likewise); `+` and `-` double and
// halve the speed (halve and double the pace delay). Q and N keep their meaning, paused or not.
// Nothing here runs until a key is read.
class Watch {
  public:
    // Before the robots of a match are placed.
    void match_starting(const Game& game);
    // After every tick of the match: acts on its key, and while paused waits for keys.
    void tick_played(Game& game) {
        if (game.tick_key != 0 || paused_) take_keys(game);
    }
    // The match is over: the note below the status rows goes.
    void match_ended(Game& game);

    bool paused() const { return paused_; }

  private:
    void take_keys(Game& game);
    // True while the match should stand still and wait for the next key.
    bool act_on(Game& game, Key key);
    Key wait_for_key(Game& game);
    void step_back(Game& game);
    void show(Game& game);
    void show_speed(Game& game);
    void write_note(Game& game, const std::string& text);
    void erase_note(Game& game);

    MatchStart start_;
    bool paused_ = false;
    bool note_shown_ = false;
};

// The window's caption during a match: the match and the seed.
std::string match_caption(const Game& game);

// The pace delay after `+` (faster) or `-` (slower), in hundredths of a second.
std::uint16_t faster_delay(std::uint16_t delay);
std::uint16_t slower_delay(std::uint16_t delay);

// "full speed", or the delay between paced ticks ("delay 0.04 s").
std::string speed_text(std::uint16_t delay);

}  // namespace vx
