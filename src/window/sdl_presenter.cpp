#include "window/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/png_file.h"
#include "platform/run_end.h"
#include "window/shrink.h"
#include "window/video_driver.h"

namespace vx {

namespace {

constexpr int window_width = 800;  // 4:3; the window can be resized
constexpr int window_height = 600;
constexpr char screenshot_key = 'P';
constexpr char overlay_key = 'L';

const char* env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The largest 4:3 rectangle centred in the window.
SDL_Rect four_by_three(int width, int height) {
    int w = width;
    int h = width * 3 / 4;
    if (h > height) {
        h = height;
        w = height * 4 / 3;
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

std::string next_screenshot_name() {
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "varkonix-%03d.png", n);
        std::error_code error;
        if (!std::filesystem::exists(name, error) && !error) return name;
        if (error) return {};
    }
}

// Keys that type no text, with the values a terminal's keys have.
Key control_key(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
            return key_up;
        case SDLK_DOWN:
            return key_down;
        case SDLK_RIGHT:
            return key_right;
        case SDLK_LEFT:
            return key_left;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        default:
            return 0;
    }
}

// Unless SDL_VIDEODRIVER chooses, SDL tries its drivers in its own order, leaving out Wayland
// where its client library could only complain on standard error that it cannot connect.
void choose_video_drivers() {
    if (*env_or_empty("SDL_VIDEODRIVER") != '\0') return;
    if (wayland_reachable(env_or_empty("WAYLAND_SOCKET"), env_or_empty("WAYLAND_DISPLAY"),
                          env_or_empty("XDG_RUNTIME_DIR")))
        return;
    std::vector<std::string> compiled;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        compiled.emplace_back(SDL_GetVideoDriver(i));
    SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers_to_try(compiled, false).c_str());
}

}  // namespace

SdlPresenter::SdlPresenter(KeyQueue& keys, std::string title, Stopwatch& time)
    : keys_(keys), title_(std::move(title)), time_(time) {}

SdlPresenter::~SdlPresenter() {
    close();
}

const char* SdlPresenter::start_video() {
    // The program handles its own signals and restores the terminal on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    choose_video_drivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    const char* picked = SDL_GetCurrentVideoDriver();
    if (picked != nullptr && counts_as_display(picked, env_or_empty("SDL_VIDEODRIVER")))
        return picked;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
}

bool SdlPresenter::open(const Framebuffer& screen, const Palette& palette) {
    close();
    const char* picked = start_video();
    if (picked == nullptr) return false;
    screen_ = &screen;
    palette_ = &palette;
    if (!create_window(!invisible_video_driver(picked))) {
        close();
        return false;
    }
    waits_for_events_ = waits_for_events(picked);
    return true;
}

bool SdlPresenter::create_window(bool visible) {
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               window_width, window_height, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return false;
    // No vertical sync: showing a frame must never hold the battle back. A window nobody sees
    // needs no graphics card.
    if (visible) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    } else {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    texture_width_ = texture_height_ = 0;  // made to the window's size when first shown
    colors_.clear();
    for (const Rgb& c : *palette_) {
        colors_.push_back(0xFF000000u | (std::uint32_t{c.red} << 16) |
                          (std::uint32_t{c.green} << 8) | c.blue);
    }
    SDL_StartTextInput();
    keys_.set_source_open(true);
    present();
    return true;
}

void SdlPresenter::close() {
    const bool was_open = screen_ != nullptr;
    keys_.set_source_open(false);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    screen_ = nullptr;
    palette_ = nullptr;
    if (was_open) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlPresenter::drawn() {
    if (window_ == nullptr) return;
    if (!pacer_.after_drawing(time_.now_ms())) return;
    take_events(false);
    present();
}

void SdlPresenter::idle(const IdleTime& wait) {
    if (window_ == nullptr) return;
    take_events(FramePacer::seen(wait));
    if (pacer_.in_wait(time_.now_ms(), wait)) present();
}

bool SdlPresenter::wait_for_input(int milliseconds) {
    if (window_ == nullptr) return false;
    take_events(false);
    if (keys_.keypressed()) return true;
    const IdleTime wait{static_cast<double>(milliseconds), static_cast<double>(milliseconds)};
    if (pacer_.in_wait(time_.now_ms(), wait)) present();
    SDL_Event event;
    if (!waits_for_events_) {
        time_.sleep_ms(milliseconds);
    } else if (SDL_WaitEventTimeout(&event, milliseconds) != 0) {
        take_event(event, false);
    }
    return true;
}

void SdlPresenter::take_events(bool closing_ends_run) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        take_event(event, closing_ends_run);
}

void SdlPresenter::take_event(const SDL_Event& event, bool closing_ends_run) {
    switch (event.type) {
        case SDL_QUIT:
            if (closing_ends_run) throw WindowClosed();
            keys_.push('Q');
            break;
        case SDL_TEXTINPUT:
            for (const char* c = event.text.text; *c != '\0'; ++c) {
                if (static_cast<unsigned char>(*c) >= 0x80) continue;  // ASCII keys only
                if (*c == screenshot_key || *c == screenshot_key - 'A' + 'a') {
                    save_screenshot();
                } else if (overlay_ != nullptr &&
                           (*c == overlay_key || *c == overlay_key - 'A' + 'a')) {
                    overlay_on_ = !overlay_on_;
                    pacer_.changed();
                } else {
                    keys_.push(*c);
                }
            }
            break;
        case SDL_KEYDOWN:
            if (Key key = control_key(event.key.keysym.sym); key != 0) keys_.push(key);
            break;
        case SDL_WINDOWEVENT:
            pacer_.changed();  // exposed, resized or moved: show the screen again
            break;
        default:
            break;
    }
}

// A window smaller than the screen gets the screen shrunk in software first, so that no
// one-pixel line is lost in the scaling; a larger one gets it as it is, scaled up by SDL.
bool SdlPresenter::fill_texture(const SDL_Rect& target) {
    const Framebuffer* shown = screen_;
    if (overlay_shown()) {
        overlaid_ = *screen_;
        overlay_->draw_over(overlaid_);
        shown = &overlaid_;
    }
    const int width = std::min(target.w, screen_->width);
    const int height = std::min(target.h, screen_->height);
    if (width <= 0 || height <= 0) return false;
    if (width != texture_width_ || height != texture_height_) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
        if (texture_ == nullptr) return false;
        texture_width_ = width;
        texture_height_ = height;
    }
    const bool shrunk = width < screen_->width || height < screen_->height;
    if (shrunk) shrink_keeping_lines(*shown, width, height, shrunk_);
    const std::vector<std::uint8_t>& source = shrunk ? shrunk_ : shown->pixels;
    pixels_.resize(source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        pixels_[i] = colors_[source[i]];
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(),
                      width * static_cast<int>(sizeof(std::uint32_t)));
    return true;
}

void SdlPresenter::present() {
    if (window_ == nullptr) return;
    const double start = time_.now_ms();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect target = four_by_three(width, height);
    if (!fill_texture(target)) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
    pacer_.shown(start, time_.now_ms());
    ++presents_;
}

void SdlPresenter::set_title(std::string_view title) {
    title_ = title;
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
}

std::string SdlPresenter::shown_title() const {
    return window_ != nullptr ? SDL_GetWindowTitle(window_) : title_;
}

void SdlPresenter::save_screenshot() {
    const std::string name = next_screenshot_name();
    const std::string failure = name.empty() ? "" : save_png(*screen_, *palette_, name);
    const std::string title =
        title_ + (name.empty()      ? " - could not save a screenshot here"
                  : failure.empty() ? " - saved " + name
                                    : " - could not save " + name + ": " + failure);
    SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace vx
