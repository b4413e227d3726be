/*
 * Decides from names and environment values passed in as text which SDL video drivers to try and
 * which count as a display. It calls neither SDL nor the environment, and compares driver names
 * without regard to case.
 */
#include "window/video_driver.h"

#include <algorithm>
#include <cctype>

namespace vx {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool listed(std::string_view name, std::string_view list) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // Without a comma, substr takes the whole rest, so the last name is compared too. Spaces
        // are not trimmed.
        if (same_name(name, list.substr(0, comma))) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

bool invisible_video_driver(std::string_view name) {
    return same_name(name, "offscreen") || same_name(name, "dummy");
}

bool waits_for_events(std::string_view name) {
    return same_name(name, "x11") || same_name(name, "wayland");
}

bool wayland_reachable(std::string_view socket, std::string_view display,
                       std::string_view runtime_dir) {
    return !socket.empty() || display.starts_with('/') || runtime_dir.starts_with('/');
}

std::string video_drivers_to_try(const std::vector<std::string>& compiled, bool wayland) {
    std::string list;
    for (const std::string& name : compiled) {
        if (!wayland && same_name(name, "wayland")) continue;
        list += (list.empty() ? "" : ",") + name;
    }
    return list;
}

bool counts_as_display(std::string_view picked, std::string_view requested) {
    // A picked "dummy" counts for "x11,dummy" but not for "x11".
    return !invisible_video_driver(picked) || listed(picked, requested);
}

}  // namespace vx
