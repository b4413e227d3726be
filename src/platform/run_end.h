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

// The player closed the window while the run waited outside the ticks of a match: the run ends as
// a normal one does, without waiting for a tick to read the Q that closing types otherwise.
class WindowClosed : public std::runtime_error {
  public:
    WindowClosed() : std::runtime_error("window closed") {}
};

}  // namespace vx
