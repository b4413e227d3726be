#include "desktop/desktop.h"
#include "driver/startup.h"
#include "sound/sdl_speaker.h"
#include "window/sdl_presenter.h"

namespace vx {

struct Desktop::Parts {
    explicit Parts(KeyQueue& keys) : window(keys, product_name) {}
    SdlPresenter window;
    SdlSpeaker speaker;
};

Desktop::Desktop(KeyQueue& keys) : parts_(std::make_unique<Parts>(keys)) {}
Desktop::~Desktop() = default;

Display& Desktop::window() {
    return parts_->window;
}

Speaker& Desktop::speaker() {
    return parts_->speaker;
}

void Desktop::idle(const IdleTime& wait) {
    parts_->window.idle(wait);
}

bool Desktop::wait_for_input(int milliseconds) {
    return parts_->window.wait_for_input(milliseconds);
}

void Desktop::set_overlay(const ScreenOverlay* overlay) {
    parts_->window.set_overlay(overlay);
}

}  // namespace vx
