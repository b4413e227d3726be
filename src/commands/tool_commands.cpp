// The commands that play nothing.
#include <iostream>

#include "commands/commands.h"
#include "driver/check.h"
#include "lsp/server.h"
#include "platform/aside_file.h"
#include "platform/console.h"
#include "support/exit_status.h"
#include "watch/watch_command.h"
#include "web/playground_page.h"

namespace vx {

int run_command(const CheckCommand& command) {
    return run_check_command(command.files, std::cerr);
}

int run_command(const LspCommand&) {
    return run_language_server(std::cin, std::cout);
}

int run_command(const PlaygroundCommand& command) {
    const std::optional<std::string_view> page = playground_page();
    if (!page) {
        std::cerr << "varkonix: --playground: " << playground_missing << '\n';
        return failure_status;
    }
    AsideFile file(command.file);
    if (file.open() && file.write(*page) && file.commit()) return success_status;
    std::cerr << "varkonix: cannot write " << caret_form(command.file) << ": " << file.error()
              << '\n';
    return failure_status;
}

int run_command(const WatchCommand& command) {
    return run_watch_command(command);
}

}  // namespace vx
