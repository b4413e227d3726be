#include "support/fatal.h"

#include <string>

#include "platform/run_end.h"
#include "support/exit_status.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr int max_lines = 400;
constexpr int max_robots = 6;
constexpr int light_grey = 7;

std::string quoted(std::string_view text) {
    std::string q = "\"";
    q += text;
    q += '"';
    return q;
}

}  // namespace

std::string fatal_message(FatalCode code, std::string_view text) {
    switch (code) {
        case FatalCode::robot_not_found:
            return "Robot " + quoted(text) + " not found.";
        case FatalCode::no_config_file:
            return "Configuration file-name not specified.";
        case FatalCode::program_too_long:
            return "Robot " + quoted(text) + " exceeds max file-length of " +
                   int_to_text(max_lines) + " executable lines.";
        case FatalCode::too_many_robots:
            return "Too many robots. Maximum is " + int_to_text(max_robots);
        case FatalCode::unknown_identifier:
            return "Unknown identifier " + quoted(text) + ".";
        case FatalCode::duplicate_spacing:
            return "Duplicate spacing between identifiers.";
        case FatalCode::too_few_robots:
            return "Insufficient number of robots for battle.";
        case FatalCode::reserved_word:
            return "Reserved word " + quoted(text);
        case FatalCode::value_out_of_range:
            return "Variable declaration exceeds valid range of -9999 to 9999.";
    }
    return {};
}

void write_fatal_report(Console& console, std::string_view message) {
    console.line_end();
    console.text_color(light_grey);
    // The message may quote a token or a name from a file.
    console.write_file_text(message);
    console.line_end();
    console.line_end();
    console.flush();
}

void fatal_error(Console& console, FatalCode code, std::string_view text) {
    write_fatal_report(console, fatal_message(code, text));
    throw FatalError(code, text);
}

void graphics_error_halt(Console& console, Graphics& graphics, std::string_view item) {
    console.write(std::string(item) + ": " + graphics.grapherrormsg(graphics.graphresult()));
    console.line_end();
    console.flush();
    throw RunEnd(failure_status);
}

void graphics_init_error_halt(Console& console, Graphics& graphics, int code) {
    console.write("Graphic initialization error.");
    console.line_end();
    console.write(int_to_text(code) + ": " + graphics.grapherrormsg(code));
    console.line_end();
    console.flush();
    throw RunEnd(failure_status);
}

}  // namespace vx
