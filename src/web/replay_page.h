#pragma once

#include <string>
#include <string_view>

namespace vx {

// A page that plays a replay in a browser, with nothing else needed: its script, its style and
// the replay (`replay_gz`, the gzip bytes of a replay file) are inside it. `title` names the
// battle.
std::string replay_page(std::string_view replay_gz, std::string_view title);

}  // namespace vx
