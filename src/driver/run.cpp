#include "driver/run.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "driver/check.h"
#include "driver/match_loop.h"
#include "driver/results.h"
#include "driver/startup.h"
#include "driver/trace_option.h"
#include "exec/trace.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

namespace vx {

namespace {

// The seed lets a surprising run be watched again (--seed).
void report_seed(const Game& game, const RunOptions& options, std::ostream& errors) {
    if (game.match_number > 0 && options.seed) errors << "varkonix: seed " << *options.seed << '\n';
}

// Follows the robots --trace names, once the configuration has named them all.
void attach_trace(Game& game, const RunOptions& options, StatementTrace& trace,
                  std::ostream& errors) {
    if (options.trace.empty()) return;
    if (const auto unknown = follow_robots(game, options.trace, trace)) {
        game.console.flush();
        report_usage_error(errors, "--trace " + *unknown + ": no robot in " +
                                       game.config_file_name + " has that number or name");
        throw RunEnd(usage_error_status);
    }
    game.observer = &trace;
}

// The game's own run, traced when asked.
void play(Game& game, const RunOptions& options, std::ostream& errors, std::ostream& trace_out) {
    StatementTrace trace(trace_out);
    std::vector<std::string> args;
    if (options.config_file) args.push_back(*options.config_file);
    start_up(game, args);
    attach_trace(game, options, trace, errors);
    play_matches(game);
    game.observer = nullptr;
    report_final(game);
    report_seed(game, options, errors);
}

}  // namespace

int run_program(Game& game, const RunOptions& options, std::ostream& errors) {
    // Compile errors are explained there, beside the game's own message.
    game.diagnostics = &errors;
    std::ofstream trace_file;
    if (options.trace_file) {
        trace_file.open(*options.trace_file);
        if (!trace_file) {
            const int error = errno;
            errors << "varkonix: cannot write " << *options.trace_file << ": "
                   << std::strerror(error) << '\n';
            return error;
        }
    }
    try {
        if (options.check && options.config_file) {
            return check_configuration(game, *options.config_file, errors);
        }
        play(game, options, errors, options.trace_file ? trace_file : errors);
        return 0;
    } catch (const RunEnd& end) {
        game.observer = nullptr;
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
