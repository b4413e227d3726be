#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "game/robot.h"

namespace vx {

// What a submitted robot may be.
constexpr std::size_t most_source_bytes = 64 * 1024;
constexpr std::size_t most_source_lines = 2000;

// A robot refused before it reaches the hill: `what` says why in a line, `diagnostics` lists the
// errors of its source as --check prints them.
class SubmissionError : public std::runtime_error {
  public:
    SubmissionError(const std::string& what, std::string diagnostics = {})
        : std::runtime_error(what), diagnostics_(std::move(diagnostics)) {}
    const std::string& diagnostics() const { return diagnostics_; }

  private:
    std::string diagnostics_;
};

// A submission compiled: the program and its hash.
struct CompiledRobot {
    Robot robot;
    std::string hash;
};

// Whether `name` may name a robot of the hill: 1 to 20 letters, digits, '_' and '-'; the
// reason when not.
std::string name_fault(const std::string& name);

// The robot `name` whose source is `source`, compiled by the game's compiler and nothing else;
// throws SubmissionError for a bad name, a source beyond the limits, or any error --check finds
// (each listed as NAME.VX:LINE:COLUMN: error: TEXT).
CompiledRobot compile_submission(const std::string& name, const std::string& source);

// What --check says of `source` as NAME.VX, errors and warnings, one a line.
std::string source_diagnostics(const std::string& name, const std::string& source,
                               bool errors_only);

}  // namespace vx
