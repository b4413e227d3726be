#pragma once

#include <string>
#include <string_view>

#include "graphics/graphics.h"
#include "platform/console.h"
#include "platform/run_end.h"
#include "support/exit_status.h"

namespace vx {

enum class FatalCode {
    robot_not_found = 1,
    no_config_file = 2,
    program_too_long = 3,
    too_many_robots = 4,
    unknown_identifier = 5,
    duplicate_spacing = 6,
    too_few_robots = 7,
    reserved_word = 8,
    value_out_of_range = 9,
};

// How a fatal error ends the run: callers that know more (which file, which line) catch it to
// add that on standard error, and let it go on.
class FatalError : public RunEnd {
  public:
    FatalError(FatalCode code, std::string_view text)
        : RunEnd(failure_status), code_(code), text_(text) {}
    FatalCode code() const { return code_; }
    const std::string& text() const { return text_; }

  private:
    FatalCode code_;
    std::string text_;
};

// The message of a code, with `text` where the message names something.
std::string fatal_message(FatalCode code, std::string_view text);

// The report of an input error on the console, framed by empty lines, in light grey.
void write_fatal_report(Console& console, std::string_view message);

// Reports an input error and ends the run (throws FatalError).
[[noreturn]] void fatal_error(Console& console, FatalCode code, std::string_view text = {});

// Reports a driver or font that could not be registered and ends the run.
[[noreturn]] void graphics_error_halt(Console& console, Graphics& graphics, std::string_view item);

// Reports a failed initgraph and ends the run.
[[noreturn]] void graphics_init_error_halt(Console& console, Graphics& graphics, int code);

}  // namespace vx
