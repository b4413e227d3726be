#pragma once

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
