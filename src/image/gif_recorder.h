#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/display.h"
#include "graphics/framebuffer.h"
#include "image/gif_file.h"
#include "image/screen_recorder.h"

namespace vx {

// Records the first stretch between begin() and end() as an animated GIF: a picture every
// `every` steps, each shown for the time those steps take (step_hundredths each); the last
// picture shows the caption and holds for two seconds. Drawings that are erased within their
// step (explosions, beams) appear in the picture of their step.
//
// It stands between the graphics library and `window`: the screen is shown there as before
// when a window can be opened, and otherwise lives in memory only, so a recording needs no
// display.
class GifRecorder : public Display, public ScreenRecorder {
  public:
    static constexpr int step_hundredths = 2;
    static constexpr int last_picture_hundredths = 200;

    GifRecorder(Display& window, std::string path, int every);

    // Creates the file's temporary twin; false, with error(), when it cannot be written.
    bool open_file();
    // Whether the recording has been written under its name.
    bool written() const { return state_ == State::done && !failed(); }
    bool failed() const { return !file_.error().empty(); }
    const std::string& error() const { return file_.error(); }
    const std::string& path() const { return file_.path(); }

    bool open(const Framebuffer& screen, const Palette& palette) override;
    void close() override;
    void drawn() override;
    void set_title(std::string_view title) override { window_.set_title(title); }

    void record_only() override { window_allowed_ = false; }
    void begin() override;
    void transient_shown() override;
    void step_done() override;
    void end(std::string_view caption) override;

  private:
    enum class State { waiting, recording, done };

    bool recording() const { return state_ == State::recording && screen_ != nullptr; }
    void collect_touched();
    void keep_transients();
    void take_picture();
    void write_pending(int delay);
    void draw_caption(std::string_view caption);

    Display& window_;
    bool window_allowed_ = true;
    bool in_window_ = false;
    const Framebuffer* screen_ = nullptr;
    const Palette* palette_ = nullptr;

    GifFile file_;
    int every_;
    State state_ = State::waiting;
    int steps_ = 0;
    Framebuffer step_start_;          // the screen when the current step began
    std::vector<std::uint8_t> seen_;  // transient pixels seen in the current step, 0 for none
    bool step_had_transients_ = false;
    std::vector<std::uint8_t> kept_;  // transient pixels of the steps since the last picture
    Framebuffer pending_;             // the last picture, written when its delay is known
    TileSet pending_changes_;         // where it may differ from the picture written before it
    // Where the screen was drawn on since the last look, since the step began and since the
    // last picture; where seen_ and kept_ may hold pixels; where the last picture held
    // transients.
    TileSet touched_now_;
    TileSet step_tiles_;
    TileSet picture_tiles_;
    TileSet seen_tiles_;
    TileSet kept_tiles_;
    TileSet last_kept_tiles_;
    bool has_pending_ = false;
};

}  // namespace vx
