#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "game/limits.h"
#include "game/observer.h"

namespace vx {

struct Game;

// Records the first match it watches as replay lines (JSON Lines, uncompressed): a header with
// the settings, the screen and the robots, a line for tick 0 with every robot's whole state, then
// a line per tick with what changed and what happened, and a last line when the match is over.
// Positions are in thousandths of an arena unit: fine enough that a viewer puts every pixel
// where the program does, and whole numbers whose differences from tick to tick are small.
//
//   {"t":152,"r":{"1":{"dx":-1530,"dy":2988,"l":27}},"m":[[1,2,9192,-9192]],
//    "e":[{"k":"laser","r":1,"x0":431250,"y0":120013,"x":512300,"y":90000}]}
class ReplayRecorder : public MatchObserver {
  public:
    // 2: a robot's variables A..Z ("v"); a version 1 file has none and still plays.
    static constexpr int format_version = 2;

    // `program` names the program and its version in the header.
    explicit ReplayRecorder(std::string program) : program_(std::move(program)) {}

    // Whether a match was recorded, and whether it was played to its end.
    bool recorded() const { return started_; }
    bool complete() const { return ended_; }
    // The lines so far, each ending in a line feed; the last line is written once the match is
    // over (finish() writes it for a match that was cut short).
    const std::string& lines() const { return lines_; }
    // "Sniper vs Rammer, match 1, seed 7", once recorded.
    const std::string& title() const { return title_; }
    // Ends the record of a match that was cut short (a key, the window closed).
    void finish();

    bool follows(int r) const override;
    void statement_begins(const Game& game, int r, int line) override;
    void robot_damaged(const Game& game, int k, int armor_before, DamageSource source) override;
    void tick_ends(const Game& game) override;
    void match_begins(const Game& game) override;
    void missile_burst(const Game& game, int owner, int slot, double x, double y) override;
    void laser_fired(const Game& game, int r, double x, double y) override;

  private:
    // A robot as a viewer draws it: the last values written for it.
    struct Shown {
        std::int64_t x = 0;
        std::int64_t y = 0;
        int heading = 0;
        int turret = 0;
        int speed = 0;
        int armor = 0;
        int heat = 0;
        int line = 0;
        int scan_arc = 0;
        int scan_distance = 0;
        std::uint32_t missiles_fired = 0;
        std::array<std::int16_t, variable_count> variables{};
        std::array<bool, missile_slots + 1> in_flight{};
        std::array<std::int64_t, missile_slots + 1> missile_x{};
        std::array<std::int64_t, missile_slots + 1> missile_y{};
    };

    bool recording() const { return started_ && !ended_; }
    void write_header(const Game& game);
    void write_tick(const Game& game, bool whole);
    void write_end();

    std::string program_;
    bool started_ = false;
    bool ended_ = false;
    bool over_ = false;  // ended as a match ends, not by a key
    std::uint32_t last_tick_ = 0;
    std::array<Shown, max_robots + 1> shown_{};
    // The source line each robot began last in this tick, 0 when it began none.
    std::array<int, max_robots + 1> line_now_{};
    // Missile slots that burst in this tick, so that one launched into the same slot is new.
    std::array<std::array<bool, missile_slots + 1>, max_robots + 1> burst_{};
    std::string events_;  // this tick's events, each a JSON object, comma-separated
    std::string lines_;
    std::string title_;
};

}  // namespace vx
