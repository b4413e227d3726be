#pragma once

#include <functional>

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
};

// The machine's local time of day. Waits call the idle hook (set while a window is open, so that
// it stays responsive and shows what was drawn) and sleep in short steps.
class SystemClock : public Clock {
public:
    TimeOfDay time_of_day() override;
    void delay(int milliseconds) override;
    void pause_briefly() override;
    void set_idle_hook(std::function<void()> hook) { idle_ = std::move(hook); }

private:
    std::function<void()> idle_;
};

}  // namespace vx
