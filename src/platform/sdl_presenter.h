#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace vx {

// Shows the graphics screen in a resizable window, scaled to 4:3. Keys typed in the window go
// to `keys`; closing the window types Q; P saves the screen as the next free
// varkonix-NNN.png in the current directory.
class SdlPresenter : public Display {
  public:
    SdlPresenter(KeyQueue& keys, std::string title);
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
    // For every wait: takes the window's events and shows what was drawn since the last showing.
    void idle();

  private:
    bool create_window(bool visible);
    void take_events();
    void present();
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
    bool dirty_ = false;
    std::chrono::steady_clock::time_point last_present_{};
};

}  // namespace vx
