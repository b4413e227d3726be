#pragma once

#include <optional>
#include <ostream>

#include "driver/play_options.h"
#include "graphics/display.h"
#include "image/gif_recorder.h"
#include "image/screen_recorder.h"

namespace vx {

// The GIF of the first match played that --gif asks for, recorded between the graphics library
// and the window. Without --gif the window alone shows the screen, as before.
class GifExport {
  public:
    GifExport(const PlayOptions& options, Display& window);

    // What the graphics library shows its screen on.
    Display& display();
    // For the game; none without --gif.
    ScreenRecorder* recorder();
    // Makes sure the file can be written before the first match; false after saying why.
    bool start(std::ostream& errors);
    // The run's exit status, made a failure when its GIF could not be written (said on
    // `errors`).
    int finish(int status, std::ostream& errors) const;

  private:
    void report(std::ostream& errors, const std::string& reason) const;

    Display& window_;
    std::optional<GifRecorder> gif_;
    bool refused_ = false;  // start() has said why there is no file
};

}  // namespace vx
