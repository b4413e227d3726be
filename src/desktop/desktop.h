#pragma once

#include <memory>

#include "graphics/display.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "sound/speaker.h"
#include "window/screen_overlay.h"

namespace vx {

// The machine's window and sound card as this build has them: SDL's, or none at all in the
// build for machines without a desktop (cmake -DVARKONIX_DISPLAY=OFF), where the graphics
// library finds no display to open and the speaker stays silent.
class Desktop {
  public:
    // Keys typed in the window go to `keys`.
    explicit Desktop(KeyQueue& keys);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    Display& window();
    Speaker& speaker();
    // For every wait of the clock: the window's events and pictures.
    void idle(const IdleTime& wait);
    // A wait for a key of up to `milliseconds` on the window's events; false without a window.
    bool wait_for_input(int milliseconds);
    // What the window can show over the screen (L); nothing where there is no window.
    void set_overlay(const ScreenOverlay* overlay);

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace vx
