#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "graphics/framebuffer.h"

namespace vx {

// Where the graphics library's screen is shown.
class Display {
  public:
    virtual ~Display() = default;
    // Starts showing `screen` in `palette`; both stay valid until close(). False when there is no
    // display to show them on.
    virtual bool open(const Framebuffer& screen, const Palette& palette) = 0;
    virtual void close() = 0;
    // The screen has changed.
    virtual void drawn() = 0;
    // The caption of the window, where there is one.
    virtual void set_title(std::string_view /*title*/) {}
};

// For a run that records what it draws: the screen is shown on `window` when one opens there,
// and otherwise lives in memory alone, so a recording needs no display; `unseen` is told when
// nobody can see it.
class WindowOrMemory : public Display {
  public:
    WindowOrMemory(Display& window, std::function<void()> unseen)
        : window_(window), unseen_(std::move(unseen)) {}
    bool open(const Framebuffer& screen, const Palette& palette) override {
        in_window_ = window_.open(screen, palette);
        if (!in_window_ && unseen_) unseen_();
        return true;
    }
    void close() override {
        if (in_window_) window_.close();
        in_window_ = false;
    }
    void drawn() override {
        if (in_window_) window_.drawn();
    }
    void set_title(std::string_view title) override { window_.set_title(title); }

  private:
    Display& window_;
    std::function<void()> unseen_;
    bool in_window_ = false;
};

// Shows nothing: the screen lives only in memory, for tests and pictures. `available` false
// acts as a machine without a display.
class HeadlessDisplay : public Display {
  public:
    bool open(const Framebuffer&, const Palette&) override { return available; }
    void close() override {}
    void drawn() override {}
    void set_title(std::string_view caption) override { title = caption; }

    bool available = true;
    std::string title;  // what a window would be called
};

}  // namespace vx
