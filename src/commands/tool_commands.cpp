// The commands that play nothing.
#include <iostream>

#include "commands/commands.h"
#include "driver/check.h"
#include "lsp/server.h"
#include "watch/watch_command.h"

namespace vx {

int run_command(const CheckCommand& command) {
    return run_check_command(command.files, std::cerr);
}

int run_command(const LspCommand&) {
    return run_language_server(std::cin, std::cout);
}

int run_command(const WatchCommand& command) {
    return run_watch_command(command);
}

}  // namespace vx
