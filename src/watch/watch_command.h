#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_watch.h"

namespace vx {

// What --watch plays each time: the program with the arguments of one run.
struct WatchPlan {
    std::string program;
    std::vector<std::string> arguments;
    std::string config_file;
    std::uint64_t seed = 0;
    // A run that prints a report (a batch, a league, a comparison): its output is taken, and
    // each report is shown beside the one before. Such a run reads no keys.
    bool report = false;
};

// What --watch is asked: the command line as given (--watch included), the configuration it
// names, the seed of every run, and whether the run prints a report (a series).
struct WatchRequest {
    std::vector<std::string> arguments;
    std::string config_file;
    std::uint64_t seed = 0;
    bool report = false;
};

// The program's arguments for one run: the request's without --watch, with the run's seed
// first, so that every run plays the same matches.
WatchPlan watch_plan(const std::string& program, const WatchRequest& request);

// The folders to watch and the names in each: the configuration, and every robot file it names,
// both in the current folder and beside the configuration, where the game looks for them.
std::vector<FileWatch::Watched> watched_files(const std::string& config_file);

// Where the watching writes and reads. `keys` (a descriptor, -1 for none) is read while no run
// takes the keys: Q ends the watching. `own_keys(true)` is called before the watching reads
// them, `own_keys(false)` before a run that reads them starts.
struct WatchIo {
    std::ostream& out;
    std::ostream& errors;
    int keys = -1;
    std::function<void(bool)> own_keys = [](bool) {};
    // The terminal's width in columns when a report is shown; 0 when unknown (no terminal).
    std::function<int()> columns = [] { return 0; };
};

// Plays the run, then again whenever a watched file is saved; a run still going then is ended
// first. A run that ends (or cannot start: a robot that does not compile) is waited on with its
// messages left on screen. Ends on Q (status 0) or SIGINT, SIGTERM, SIGHUP (128 + its
// number), ending the run too, and says the seed.
int run_watch(const WatchPlan& plan, const WatchIo& io);

// --watch from the command line: this program, standard streams, the terminal's keys.
int run_watch_command(const WatchRequest& request);

// The lines of `before` and `now` side by side, "before | now", under a heading of each.
std::string side_by_side(const std::string& before, const std::string& now);

// A run's report `now` against the one before: side by side where that fits in `columns` (0: any
// width), else `now` and below it each line that changed, as it was and as it is (a robot's row:
// its win rate and interval before and now).
std::string compared_reports(const std::string& before, const std::string& now, int columns);

}  // namespace vx
