#include "driver/run.h"

#include <cstring>

#include "driver/match_loop.h"
#include "driver/results.h"
#include "driver/startup.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

namespace vx {

namespace {

// The seed lets a surprising run be watched again (--seed).
void report_seed(const Game& game, const RunOptions& options, std::ostream& errors) {
    if (game.match_number > 0 && options.seed) errors << "varkonix: seed " << *options.seed << '\n';
}

}  // namespace

int run_program(Game& game, const RunOptions& options, std::ostream& errors) {
    try {
        std::vector<std::string> args;
        if (options.config_file) args.push_back(*options.config_file);
        start_up(game, args);
        play_matches(game);
        report_final(game);
        report_seed(game, options, errors);
        return 0;
    } catch (const WindowClosed&) {
        report_window_closed(game);
        return 0;
    } catch (const RunEnd& end) {
        game.console.flush();
        return end.status();
    } catch (const FileError& failure) {
        game.console.flush();
        errors << "varkonix: cannot read " << failure.path() << ": "
               << std::strerror(failure.error()) << '\n';
        return failure.error();
    }
}

}  // namespace vx
