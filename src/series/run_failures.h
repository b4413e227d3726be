#pragma once

#include <functional>
#include <sstream>
#include <stdexcept>

#include "series/series.h"
#include "support/usage_error.h"

namespace vx {

// Runs `body`, which plays a batch, a league or a comparison, and returns its status; or ends
// on the failure that stops it as every such run ends: a usage error said on output.errors, a
// fatal error with the game's report (followed by `diagnostics`, where a robot's compile error
// lies, when given), a key or signal that ended the run, an unreadable file, a failed write.
int run_reporting_failures(const SeriesOutput& output, const std::function<int()>& body,
                           const std::ostringstream* diagnostics = nullptr);

}  // namespace vx
