#pragma once

#include <functional>

#include "platform/stopwatch.h"

namespace vx {

struct TimeOfDay {
    int hours = 0;  // 0..23
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// The time of day and the waits built on it.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimeOfDay time_of_day() = 0;
    // Blocks for `milliseconds`.
    virtual void delay(int milliseconds) = 0;
    // One short pause inside a wait on the clock: lets the caller poll the clock again soon
    // without spinning the processor.
    virtual void pause_briefly() = 0;
    // Waits up to `milliseconds` for a key: less when one may have come, never much more.
    virtual void wait_for_input(int milliseconds) { delay(milliseconds); }
};

// Midnight for ever; waits end at once. For games that nobody watches.
class StillClock : public Clock {
  public:
    TimeOfDay time_of_day() override { return {}; }
    void delay(int) override {}
    void pause_briefly() override {}
};

// `clock` with its waits skipped once full speed is on: a wait then ends at once and the time of
// day moves on by what it would have waited, so that every wait on the clock ends at the reading
// it would have ended at, only sooner. A wait for a key stays as it is: only a person ends it.
class FullSpeedClock : public Clock {
  public:
    explicit FullSpeedClock(Clock& clock) : clock_(clock) {}
    void set_full_speed() { full_speed_ = true; }
    TimeOfDay time_of_day() override;
    void delay(int milliseconds) override;
    void pause_briefly() override;
    void wait_for_input(int milliseconds) override { clock_.wait_for_input(milliseconds); }

  private:
    Clock& clock_;
    bool full_speed_ = false;
    long long skipped_ms_ = 0;  // the waits not waited
};

// What a wait tells its idle hook: the length of the whole wait (0 inside a wait on the time of
// day, whose length only the caller knows) and the time left of it, or until the time of day
// next moves on.
struct IdleTime {
    double wait_ms = 0;
    double left_ms = 0;
};

// The machine's local time of day. Waits call the idle hook (set while a window is open, so that
// it stays responsive and shows what was drawn) and sleep in short steps.
class SystemClock : public Clock {
  public:
    explicit SystemClock(Stopwatch& time = steady_stopwatch()) : time_(time) {}
    TimeOfDay time_of_day() override;
    void delay(int milliseconds) override;
    void pause_briefly() override;
    // One sleep, or the input hook's wait.
    void wait_for_input(int milliseconds) override;
    void set_idle_hook(std::function<void(const IdleTime&)> hook) { idle_ = std::move(hook); }
    // The window's wait for a key: up to the milliseconds given, on the window's events; says
    // whether it waited (false while no window is open: the clock sleeps instead).
    void set_input_hook(std::function<bool(int)> hook) { input_ = std::move(hook); }

  private:
    Stopwatch& time_;
    std::function<void(const IdleTime&)> idle_;
    std::function<bool(int)> input_;
};

}  // namespace vx
