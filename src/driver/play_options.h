#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// What the command line asks of an ordinary run, beyond the configuration file it names. An
// option that is not given keeps the value that makes the run behave as with the configuration
// name alone.
struct PlayOptions {
    // The configuration file; none named gives the game's own error.
    std::optional<std::string> config_file;
    // The master seed of the run's random streams (one taken from the clock when not given).
    std::uint64_t seed = 0;
    // A match that lasts this many ticks ends with nobody winning.
    std::optional<std::uint32_t> max_ticks;
    std::optional<std::uint64_t> matches;  // over the configuration's -R
    // Play only this match of the run (1-based), as the whole run plays it.
    std::optional<std::uint64_t> match;
    // Robots (numbers or names) whose statements are traced, and the file the trace goes to
    // (standard error when none); only ticks trace_first..trace_last of each match when given.
    std::vector<std::string> trace;
    std::optional<std::string> trace_file;
    std::optional<std::uint32_t> trace_first;
    std::optional<std::uint32_t> trace_last;
    // The first match played recorded as an animated GIF, a picture every gif_every ticks (2
    // when not given).
    std::optional<std::string> gif_file;
    std::optional<int> gif_every;
    // The first match played recorded as a replay file, and as a page that plays it.
    std::optional<std::string> replay_file;
    std::optional<std::string> html_file;
    // No waits: the title, the pace and the effects go at full speed. A recording made where no
    // window opens goes at full speed without it.
    bool full_speed = false;
    // Play at full speed to tick N of each match, or to every tick in which one of these events
    // happens ("ROBOT:hit", "ROBOT:death", "ROBOT:fire", "ROBOT:line N"), and pause there.
    std::optional<std::uint32_t> pause_at;
    std::vector<std::string> pause_on;
};

}  // namespace vx
