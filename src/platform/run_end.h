#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace vx {

// Ends the run: thrown by the error reporters and caught by main, which returns `status`.
// `report` is the message already written, for a caller that had the console silenced.
class RunEnd : public std::runtime_error {
  public:
    explicit RunEnd(int status, std::string report = {})
        : std::runtime_error("run ended"), status_(status), report_(std::move(report)) {}
    int status() const { return status_; }
    const std::string& report() const { return report_; }

  private:
    int status_;
    std::string report_;
};

}  // namespace vx
