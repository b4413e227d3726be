#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vx {

// What the command line asks of a run, beyond the configuration file it names. An option that
// is not given keeps the value that makes the run behave as with the configuration name alone.
struct RunOptions {
    // The configuration file; none named gives the game's own error.
    std::optional<std::string> config_file;
    // The master seed of the run's random streams; taken from the clock when not given.
    std::optional<std::uint64_t> seed;
    // A match that lasts this many ticks ends with nobody winning.
    std::optional<std::uint32_t> max_ticks;

    // A tournament: matches played on every core with nothing shown, then statistics.
    bool batch = false;
    std::optional<std::uint64_t> matches;  // over the configuration's -R
    std::optional<unsigned> jobs;          // threads; one per core when not given
    std::optional<std::string> results;    // JSON Lines to this file, or "-"
    // Go on with the interrupted batch whose first matches the results file holds.
    bool resume = false;
    // Only the matches whose number leaves remainder shard_index - 1 divided by shard_count.
    std::optional<std::uint64_t> shard_index;
    std::optional<std::uint64_t> shard_count;
    // The result files of a tournament's shards, to be merged into the whole run's report.
    std::vector<std::string> merge_files;
    // The report of a batch, a league or a merge as a web page with plots.
    std::optional<std::string> report_html;
    // A league: the pool ranked by a balanced design of melees and duels. A comparison: two
    // versions of a robot played in paired matches against the pool.
    bool league = false;
    std::vector<std::string> compare_files;  // OLD and NEW
    std::vector<std::string> pool;           // robot files and folders
    std::optional<int> field;                // robots in a melee
    std::optional<std::uint64_t> rounds;
    std::optional<std::uint64_t> melee_rounds;
    std::optional<std::uint64_t> duel_rounds;
    std::optional<double> margin;  // points
    std::optional<std::uint64_t> max_matches;
    // Play only this match of the run (1-based), as the whole run plays it.
    std::optional<int> match;
    // Robots (numbers or names) whose statements are traced, and the file the trace goes to
    // (standard error when none).
    std::vector<std::string> trace;
    std::optional<std::string> trace_file;
    // Check robot files and configurations and report what is wrong, without playing: the
    // configuration and every argument after it.
    bool check = false;
    std::vector<std::string> check_files;
    // Serve the language server protocol on standard input and output.
    bool lsp = false;
    // The first match played recorded as an animated GIF, a picture every gif_every ticks (2
    // when not given).
    std::optional<std::string> gif_file;
    std::optional<int> gif_every;
    // The first match played recorded as a replay file, and as a page that plays it.
    std::optional<std::string> replay_file;
    std::optional<std::string> html_file;
    // Play at full speed to tick N of each match, or to every tick in which one of these events
    // happens ("ROBOT:hit", "ROBOT:death", "ROBOT:fire", "ROBOT:line N"), and pause there.
    std::optional<std::uint32_t> pause_at;
    std::vector<std::string> pause_on;
    // Only ticks trace_first..trace_last of each match are traced.
    std::optional<std::uint32_t> trace_first;
    std::optional<std::uint32_t> trace_last;
    // Play the run again whenever the configuration or a robot file is saved.
    bool watch = false;

    // The arguments as given, for the command that goes on with an interrupted batch.
    std::vector<std::string> arguments;
};

// The command line read: either options for a run, or an exit status when the program ends at
// once (--help, --version, a usage error).
struct CommandLine {
    RunOptions options;
    std::optional<int> exit_status;
};

// Reads `varkonix [OPTIONS] CONFIG [IGNORED...]` (the program's name not included). Help and
// version go to `out`; a usage error is one line on `errors`.
CommandLine parse_command_line(const std::vector<std::string>& args, std::ostream& out,
                               std::ostream& errors);

// The one-line report of a usage error, with the hint to ask for help.
void report_usage_error(std::ostream& errors, const std::string& what);

}  // namespace vx
