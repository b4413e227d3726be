#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The playground: one page with an editor for robots, the engine built for the browser and the
// replay player. A program built without it (VARKONIX_PLAYGROUND_PAGE not set) has none.
std::optional<std::string_view> playground_page();

// What a program without the page tells its user: how to build one that has it.
extern const std::string_view playground_missing;

// The page as a hill serves it: it then offers to submit robots to the hill that sent it.
std::string hill_playground(std::string_view page);

}  // namespace vx
