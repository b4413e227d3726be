#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "commands/commands.h"
#include "platform/console.h"
#include "platform/line_file.h"
#include "support/exit_status.h"

// An exception that nothing else caught still unwinds the stack, so that no temporary file of an
// output is left behind and the terminal is restored.
int main(int argc, char** argv) try {
    vx::fail_writes_beyond_size_limit();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string program = argc > 0 ? argv[0] : "varkonix";
    const vx::CommandLine line = vx::parse_command_line(args, std::cout, std::cerr, program);
    if (line.exit_status) return *line.exit_status;
    vx::reserve_standard_descriptors();
    return std::visit([](const auto& command) { return vx::run_command(command); }, line.command);
} catch (const std::exception& e) {
    std::cerr << "varkonix: internal error: " << vx::caret_form(e.what()) << '\n';
    return vx::internal_error_status;
}
