#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

namespace vx {

// One line on a terminal that tells how a batch goes: matches done of all, matches per second
// and the time left, reckoned from the matches this run plays (not those an interrupted run
// played before it). Drawn at the start, redrawn at most ten times a second, erased at the end;
// with no stream it shows nothing.
class ProgressLine {
  public:
    // Seconds on a steady clock.
    using Clock = std::function<double()>;

    // `done` of `total` were played before this run.
    ProgressLine(std::ostream* out, std::uint64_t total, Clock now, std::uint64_t done = 0);
    ~ProgressLine() { finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(std::uint64_t done);
    void finish();

    // A clock for the real thing.
    static Clock steady_clock();

  private:
    void draw(std::uint64_t done, double now);

    std::ostream* out_;
    std::uint64_t total_;
    std::uint64_t before_;
    Clock now_;
    double start_;
    double last_draw_;
    bool shown_ = false;
};

}  // namespace vx
