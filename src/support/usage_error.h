#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

namespace vx {

// Input that makes no run, found once the configuration and the robots are read: a usage error
// (status 64) with what is wrong.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The one-line report of a usage error, with the hint to ask for help.
void report_usage_error(std::ostream& errors, const std::string& what);

}  // namespace vx
