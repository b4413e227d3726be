#pragma once

#include <optional>
#include <ostream>

#include "driver/play_options.h"
#include "platform/aside_file.h"
#include "replay/replay_recorder.h"

namespace vx {

class MatchObserver;

// The replay file and the page of the first match played that --replay and --html ask for.
class ReplayExport {
  public:
    explicit ReplayExport(const PlayOptions& options);

    // What watches the match; none without --replay or --html.
    MatchObserver* observer();
    // Makes sure the files can be written before the run starts; false after saying why.
    bool start(std::ostream& errors);
    // Writes the files once the run is over; the run's exit status, made a failure when a file
    // could not be written (said on `errors`).
    int finish(int status, std::ostream& errors);

  private:
    std::optional<ReplayRecorder> recorder_;
    std::optional<AsideFile> replay_;
    std::optional<AsideFile> page_;
};

}  // namespace vx
