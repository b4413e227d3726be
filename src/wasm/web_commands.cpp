// The program's commands as the web engine composes them: the native ones where they only need
// files and standard streams, with a console that is no terminal and a window that never opens.
#include "wasm/web_commands.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <variant>

#include "commands/commands.h"
#include "commands/play_match.h"
#include "driver/check.h"
#include "graphics/display.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_file.h"
#include "sound/speaker.h"
#include "support/exit_status.h"
#include "support/io_failure.h"
#include "support/usage_error.h"
#include "wasm/progress_sink.h"

namespace vx {

namespace {

int refuse(const std::string& what) {
    report_usage_error(std::cerr, what + ": not available in the web engine");
    return usage_error_status;
}

// The game with nobody watching: the native program's play command with its standard input at
// its end and no window to open. Nobody can watch either, so no wait is waited; a wait on the
// clock ends at the reading it would have ended at, so the run computes the same.
int play(const PlayCommand& command) {
    const PlayOptions& options = command.play;
    if (options.gif_file) return refuse("--gif");
    StreamConsole console(stdout, false);
    KeyQueue keyboard;
    HeadlessDisplay window;
    window.available = false;
    SilentSpeaker speaker;
    SystemClock system_clock;
    FullSpeedClock clock(system_clock);
    clock.set_full_speed();
    return play_match(command, {console, keyboard, clock, window, speaker});
}

// A series on the standard streams, as the native program runs it off a terminal, its progress
// told to the page instead of drawn.
template <typename Play>
int series(const SeriesOptions& options, const SeriesProgress& progress, const Play& play) {
    if (options.jobs > 1) return refuse("--jobs " + std::to_string(options.jobs));
    try {
        const bool results_on_stdout = options.results && *options.results == "-";
        StreamConsole console(results_on_stdout ? stderr : stdout, false);
        ProgressSink sink(progress);
        LineFile standard_output(STDOUT_FILENO);
        return play(SeriesOutput{console, standard_output.stream(),
                                 progress ? &sink.stream() : nullptr, std::cerr});
    } catch (const OutputError& failure) {
        return report_unwritable_output(std::cerr, failure);
    }
}

struct WebCommands {
    const SeriesProgress& progress;

    int operator()(const PlayCommand& command) const { return play(command); }
    int operator()(const BatchOptions& command) const {
        return series(command.series, progress,
                      [&](const SeriesOutput& output) { return run_batch(command, output); });
    }
    int operator()(const LeagueOptions& command) const {
        return series(command.series, progress,
                      [&](const SeriesOutput& output) { return run_league(command, output); });
    }
    int operator()(const CompareOptions& command) const {
        return series(command.series, progress,
                      [&](const SeriesOutput& output) { return run_compare(command, output); });
    }
    int operator()(const CheckCommand& command) const {
        return run_check_command(command.files, std::cerr);
    }
    int operator()(const MergeCommand&) const { return refuse("--merge"); }
    int operator()(const LspCommand&) const { return refuse("--lsp"); }
    int operator()(const WatchCommand&) const { return refuse("--watch"); }
    int operator()(const HillCommand&) const { return refuse("hill"); }
    int operator()(const PlaygroundCommand&) const { return refuse("--playground"); }
};

}  // namespace

int run_web_program(const std::vector<std::string>& args, const SeriesProgress& progress) {
    try {
        const CommandLine line = parse_command_line(args, std::cout, std::cerr);
        if (line.exit_status) return *line.exit_status;
        return std::visit(WebCommands{progress}, line.command);
    } catch (const std::exception& e) {
        std::cerr << "varkonix: internal error: " << caret_form(e.what()) << '\n';
        return internal_error_status;
    }
}

}  // namespace vx
