#include "desktop/desktop.h"

namespace vx {

struct Desktop::Parts {
    Parts() { window.available = false; }
    HeadlessDisplay window;
    SilentSpeaker speaker;
};

Desktop::Desktop(KeyQueue&) : parts_(std::make_unique<Parts>()) {}
Desktop::~Desktop() = default;

Display& Desktop::window() {
    return parts_->window;
}

Speaker& Desktop::speaker() {
    return parts_->speaker;
}

void Desktop::idle(const IdleTime&) {}

bool Desktop::wait_for_input(int) {
    return false;
}

void Desktop::set_overlay(const ScreenOverlay*) {}

}  // namespace vx
