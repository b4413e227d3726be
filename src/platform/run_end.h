#pragma once

#include <stdexcept>

namespace vx {

// Ends the run: thrown by the error reporters and caught by main, which returns `status`.
class RunEnd : public std::runtime_error {
public:
    explicit RunEnd(int status) : std::runtime_error("run ended"), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace vx
