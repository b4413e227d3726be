#pragma once

#include <functional>
#include <sstream>
#include <stdexcept>

#include "batch/batch.h"

namespace vx {

// Input that makes no run, found once the configuration and the robots are read: a usage error
// (status 64) with what is wrong.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Runs `body`, which plays a batch, a league or a comparison, and returns its status; or ends
// on the failure that stops it as every such run ends: a usage error said on output.errors, a
// fatal error with the game's report (followed by `diagnostics`, where a robot's compile error
// lies, when given), a key or signal that ended the run, an unreadable file, a failed write.
int run_reporting_failures(const BatchOutput& output, const std::function<int()>& body,
                           const std::ostringstream* diagnostics = nullptr);

}  // namespace vx
