#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx {

// Called as a series' matches finish: how many of how many.
using SeriesProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The program run with `args` (its words after the program's name) in the current folder, on
// the standard streams, as the native program runs it with standard input at its end and no
// terminal: the same output for the same command. What needs what a page has not (a window,
// the terminal, threads, the hill, an editor's server) is refused as a usage error. Returns the
// exit status.
int run_web_program(const std::vector<std::string>& args, const SeriesProgress& progress);

}  // namespace vx
