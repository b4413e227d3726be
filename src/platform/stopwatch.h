#pragma once

namespace vx {

// Milliseconds on a steady clock, and sleeping: what waits, frames and tones are timed by. Tests
// use a fake whose time moves only when told to.
class Stopwatch {
  public:
    virtual ~Stopwatch() = default;
    virtual double now_ms() = 0;
    virtual void sleep_ms(double milliseconds) = 0;
};

// The machine's steady clock. It holds no state, so one may be shared by every thread.
class SteadyStopwatch : public Stopwatch {
  public:
    double now_ms() override;
    void sleep_ms(double milliseconds) override;
};

// The one steady stopwatch that real services use unless given another.
Stopwatch& steady_stopwatch();

}  // namespace vx
