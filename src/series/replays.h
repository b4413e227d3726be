#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "series/series.h"

namespace vx {

// The matches of a series that its --replays choice picks, as they are played.
class ReplayPicks {
  public:
    ReplayPicks(const std::optional<Replays>& replays, const SeriesKind& kind)
        : replays_(replays), kind_(kind) {}
    // Looks at a match just played (as take() gets it).
    void look(const MatchRecord& played);
    // Plays every picked match again on `battle` with a replay recorder and writes its file;
    // false after saying on `errors` why one could not be written.
    bool write(const SeriesOptions& options, const Game& battle, std::ostream& errors) const;

  private:
    bool picks(const MatchRecord& played) const;

    const std::optional<Replays>& replays_;
    const SeriesKind& kind_;
    std::vector<std::uint64_t> picked_;
    bool cut_ = false;
};

}  // namespace vx
