#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/display.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/stopwatch.h"
#include "window/frame_pacer.h"
#include "window/screen_overlay.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
union SDL_Event;

namespace vx {

// Shows the graphics screen in a resizable window, scaled to 4:3, as often as FramePacer allows.
// Keys typed in the window go to `keys`; P saves the screen as the next free varkonix-NNN.png in
// the current directory; L shows or hides the overlay, when there is one (hidden at first). Closing
// the window types Q, or in a wait long enough to be seen (where no key would be read for a long
// time) ends the run with WindowClosed.
class SdlPresenter : public Display {
  public:
    SdlPresenter(KeyQueue& keys, std::string title, Stopwatch& time = steady_stopwatch());
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool open(const Framebuffer& screen, const Palette& palette) override;
    void close() override;
    // Shows the change when the last showing is a frame (about 1/60 s) old.
    void drawn() override;
    // Names the window, now and whenever it opens again; a saved screenshot is named after it.
    void set_title(std::string_view title) override;
    // The caption the window shows, or would show when opened.
    std::string shown_title() const;
    // For every wait: takes the window's events and shows what was drawn, when that fits.
    void idle(const IdleTime& wait);
    // A wait for a key of up to `milliseconds`, on the window's events where the video driver
    // can sleep until one comes, in one sleep where it cannot; it ends at once when a key is
    // waiting. Shows what was drawn first. False when no window is open.
    bool wait_for_input(int milliseconds);
    // How many times the screen was shown.
    long presents() const { return presents_; }
    // What L shows over the screen; none: L is a key like any other.
    void set_overlay(const ScreenOverlay* overlay) { overlay_ = overlay; }
    bool overlay_shown() const { return overlay_ != nullptr && overlay_on_; }
    // The picture the window showed last, overlay included.
    const std::vector<std::uint32_t>& shown_pixels() const { return pixels_; }

  private:
    // SDL's video, started on a video driver that counts as a display; false (and stopped) when
    // none does. Returns the driver's name.
    const char* start_video();
    bool create_window(bool visible);
    void take_events(bool closing_ends_run);
    void take_event(const SDL_Event& event, bool closing_ends_run);
    void present();
    bool fill_texture(const SDL_Rect& target);
    void save_screenshot();

    KeyQueue& keys_;
    std::string title_;
    const Framebuffer* screen_ = nullptr;
    const Palette* palette_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<std::uint32_t> colors_;  // the palette as texture pixels
    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint8_t> shrunk_;
    int texture_width_ = 0;
    int texture_height_ = 0;
    const ScreenOverlay* overlay_ = nullptr;
    bool overlay_on_ = false;
    Framebuffer overlaid_;  // the screen with the overlay, when it is shown
    Stopwatch& time_;
    FramePacer pacer_;
    long presents_ = 0;
    bool waits_for_events_ = false;
};

}  // namespace vx
