#pragma once

#include <string_view>

namespace vx {

// Records the graphics library's screen as the program draws it, one step at a time.
class ScreenRecorder {
  public:
    virtual ~ScreenRecorder() = default;
    // The screen is drawn for the recording alone: no window is to show it.
    virtual void record_only() = 0;
    // The stretch to record starts from the screen as it is now.
    virtual void begin() = 0;
    // A drawing that is erased again within the current step is on the screen now.
    virtual void transient_shown() = 0;
    // The current step is over.
    virtual void step_done() = 0;
    // The stretch is over; its last picture holds on `caption` (none when empty).
    virtual void end(std::string_view caption) = 0;
};

}  // namespace vx
