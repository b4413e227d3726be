#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Whether a Wayland compositor could be reached from this environment (WAYLAND_SOCKET,
// WAYLAND_DISPLAY and XDG_RUNTIME_DIR, empty when unset): the client library needs an absolute
// socket path or a runtime folder, and says so on standard error when it has neither.
bool wayland_reachable(std::string_view socket, std::string_view display,
                       std::string_view runtime_dir);

// The video drivers for SDL to try, in its own order (`compiled`), without those that cannot
// be reached: a comma-separated list.
std::string video_drivers_to_try(const std::vector<std::string>& compiled, bool wayland);

}  // namespace vx
