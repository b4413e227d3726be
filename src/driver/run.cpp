#include "driver/run.h"

#include <unistd.h>

#include <limits>
#include <sstream>
#include <string>

#include "driver/match_loop.h"
#include "driver/pause_points.h"
#include "driver/results.h"
#include "driver/run_files.h"
#include "driver/startup.h"
#include "driver/trace_option.h"
#include "exec/trace.h"
#include "game/observer_list.h"
#include "platform/line_file.h"
#include "platform/run_end.h"
#include "platform/text_file.h"
#include "support/exit_status.h"
#include "support/io_failure.h"
#include "support/usage_error.h"

namespace vx {

namespace {

// The most matches a run that plays them all counts, as the configuration's -R does.
constexpr std::uint64_t most_played_matches = std::numeric_limits<std::uint16_t>::max();

// The run's matches: --matches N over the configuration's -R. A run of --match K alone may be a
// batch's, as long as a batch goes; a run that plays every match counts them as -R does.
std::optional<std::uint64_t> run_matches(Game& game, const PlayOptions& options,
                                         std::ostream& errors) {
    const std::uint64_t matches = options.matches.value_or(game.settings.match_count);
    if (options.match) return matches;
    if (matches > most_played_matches) {
        game.console.flush();
        report_usage_error(errors, "--matches: " + std::to_string(matches) +
                                       " is more than a run that is not a batch plays (" +
                                       std::to_string(most_played_matches) +
                                       "; --match K plays one match of a longer run)");
        return std::nullopt;
    }
    game.settings.match_count = static_cast<std::uint16_t>(matches);
    return matches;
}

// --match K needs a K-th match in the run; known only once the configuration is read.
bool match_in_run(const Game& game, const PlayOptions& options, std::uint64_t matches,
                  std::ostream& errors) {
    if (!options.match || *options.match <= matches) return true;
    game.console.flush();
    report_usage_error(errors, "--match: " + std::to_string(*options.match) +
                                   " is more than the match count of " + game.config_file_name +
                                   " (" + std::to_string(matches) + ")");
    return false;
}

// Match K alone plays the matches before it only where their ticks are seen: in the status rows
// and the pace of a run that could have played them all. A run only a batch plays has no such
// rows, and a match played for a file (a trace, a GIF, a replay or its page) starts at once.
bool places_rows_after_earlier_matches(const PlayOptions& options, std::uint64_t matches) {
    return matches <= most_played_matches && !options.trace_file && !options.gif_file &&
           !options.replay_file && !options.html_file;
}

void play(Game& game, const PlayOptions& options, std::uint64_t matches,
          const EarlierTicks& earlier, PausePoints* points) {
    if (!options.match) return play_matches(game, points);
    const bool follows = places_rows_after_earlier_matches(options, matches);
    play_one_match(game, *options.match, follows ? earlier : EarlierTicks{}, points);
}

// The robots of --pause-on, once the configuration has named them.
std::optional<std::string> pause_events(const Game& game, const PlayOptions& options,
                                        std::vector<PausePoints::Watched>& events) {
    for (const std::string& text : options.pause_on) {
        const std::optional<PauseEvent> e = parse_pause_event(text);
        if (!e) return "--pause-on " + text + ": not ROBOT:hit, death, fire or line N";
        std::vector<int> robots;
        if (auto usage = traced_robots(game, {e->robot}, robots, "--pause-on")) return usage;
        events.push_back({robots.front(), e->kind, e->line});
    }
    return std::nullopt;
}

// The seed lets a surprising run be watched again (--seed).
void report_seed(const Game& game, std::ostream& errors) {
    if (game.match_number > 0) errors << "varkonix: seed " << game.seed << '\n';
}

// A trace runs to thousands of lines a second: on the terminal that shows the status rows it
// would tear them apart, and no place above them could hold it. It goes to a file instead, to be
// followed in another terminal (tail -f).
std::optional<std::string> trace_over_rows(const Game& game, const PlayOptions& options) {
    if (options.trace.empty() || options.trace_file || game.settings.graphics_on ||
        !game.console.shares_terminal_with(STDERR_FILENO)) {
        return std::nullopt;
    }
    return "--trace: the trace would overwrite the status rows on this terminal; write it with "
           "--trace-file FILE and follow it in another terminal (tail -f FILE), or send standard "
           "error elsewhere (2>FILE)";
}

// The outputs of the run, each opened only once the inputs are known and none collides.
std::optional<std::string> clash_of_outputs(const Game& game, const PlayOptions& options) {
    // The game's text goes to standard output: a file written there would be torn by it, or
    // put in place of the file it goes to.
    std::vector<NamedOutput> outputs{{"", "-", true}};
    if (options.trace_file) outputs.push_back({"--trace-file", *options.trace_file});
    if (options.gif_file) outputs.push_back({"--gif", *options.gif_file});
    if (options.replay_file) outputs.push_back({"--replay", *options.replay_file});
    if (options.html_file) outputs.push_back({"--html", *options.html_file});
    return output_clash(game, outputs);
}

int play_run(Game& game, const PlayOptions& options, std::ostream& errors,
             const EarlierTicks& earlier, const OutputStart& start_outputs,
             const RobotChoice& choose_robots) {
    // Compile errors are explained there, beside the game's own message.
    game.diagnostics = &errors;
    MatchObserver* const recording = game.observer;
    std::optional<LineFile> trace_file;
    // The run's status, unless the trace file has failed: then its error number, said.
    const auto written = [&](int status) {
        if (!trace_file || trace_file->close() == 0) return status;
        game.console.flush();
        return report_unwritable(errors, *options.trace_file, trace_file->error());
    };
    try {
        game.seed = options.seed;
        std::vector<std::string> args;
        if (options.config_file) args.push_back(*options.config_file);
        game.max_ticks = options.max_ticks.value_or(0);
        load_battle(game, args, choose_robots ? 0 : 2);
        if (choose_robots) {
            if (const auto usage = choose_robots(game)) {
                game.console.flush();
                report_usage_error(errors, *usage);
                return usage_error_status;
            }
        }
        // A league's match K is the league's, which its choice has found.
        const std::optional<std::uint64_t> matches =
            choose_robots ? options.match : run_matches(game, options, errors);
        if (!matches) return usage_error_status;
        if (!match_in_run(game, options, *matches, errors)) return usage_error_status;
        std::vector<int> traced;
        std::optional<std::string> usage = traced_robots(game, options.trace, traced);
        std::vector<PausePoints::Watched> events;
        if (!usage) usage = pause_events(game, options, events);
        if (!usage) usage = trace_over_rows(game, options);
        if (!usage) usage = clash_of_outputs(game, options);
        if (usage) {
            game.console.flush();
            report_usage_error(errors, *usage);
            return usage_error_status;
        }
        if (options.trace_file) {
            // Followed as the battle goes (tail -f), so written where it is from the start.
            trace_file.emplace(*options.trace_file, LineFile::Earlier::emptied);
            if (!trace_file->is_open()) {
                game.console.flush();
                return report_unwritable(errors, *options.trace_file, trace_file->error());
            }
        }
        StatementTrace trace(trace_file ? trace_file->stream() : errors);
        for (const int r : traced)
            trace.follow(r);
        if (options.trace_first) trace.limit_ticks(*options.trace_first, *options.trace_last);
        trace.number_matches(*matches > 1);
        // A recording that the program's entry attached watches beside the trace.
        ObserverList observers;
        if (recording != nullptr) observers.add(*recording);
        if (!traced.empty()) observers.add(trace);
        // Moments to pause at are watched as the match is played.
        PausePoints points(options.pause_at, events);
        const bool pausing = options.pause_at || !events.empty();
        if (!events.empty()) observers.add(points);
        game.observer = observers.attached();
        if (start_outputs) {
            // Said after what the console holds, which is written out only then.
            std::ostringstream refusal;
            if (const auto status = start_outputs(refusal)) {
                game.observer = nullptr;
                game.console.flush();
                errors << refusal.str();
                return *status;
            }
        }
        prepare_matches(game);
        PausePoints* const pause_points = pausing ? &points : nullptr;
        if (choose_robots) {
            play_one_match(game, *options.match, {}, pause_points);
        } else {
            play(game, options, *matches, earlier, pause_points);
        }
        game.observer = nullptr;
        report_final(game);
        report_seed(game, errors);
        return written(0);
    } catch (const WindowClosed&) {
        game.observer = nullptr;
        report_window_closed(game);
        report_seed(game, errors);
        return written(0);
    } catch (const RunEnd& end) {
        game.observer = nullptr;
        game.console.flush();
        report_seed(game, errors);
        return end.status();
    } catch (const FileError& failure) {
        game.console.flush();
        return report_unreadable(errors, failure);
    }
}

}  // namespace

int run_program(Game& game, const PlayOptions& options, std::ostream& errors,
                const EarlierTicks& earlier, const OutputStart& start_outputs,
                const RobotChoice& choose_robots) {
    try {
        const int status = play_run(game, options, errors, earlier, start_outputs, choose_robots);
        game.console.flush();
        return status;
    } catch (const OutputError& failure) {
        // Every result would be lost without a word: this is the one place left to say so.
        return report_unwritable_output(errors, failure);
    }
}

}  // namespace vx
