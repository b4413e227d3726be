#pragma once

#include <string_view>

namespace vx {

// SDL's invisible video drivers (offscreen, dummy): what it falls back to when no display is
// reachable.
bool invisible_video_driver(std::string_view name);

// Whether SDL's video driver `name` can sleep until its next event comes (x11, wayland); with the
// others SDL's wait looks for events every millisecond.
bool waits_for_events(std::string_view name);

// Whether the video driver SDL picked counts as a display: an invisible one only when
// SDL_VIDEODRIVER (`requested`, a comma-separated list, empty when unset) names it.
bool counts_as_display(std::string_view picked, std::string_view requested);

}  // namespace vx
