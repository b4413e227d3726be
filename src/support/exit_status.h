#pragma once

namespace vx {

// Every exit status of the program, as the README lists them. A system error number (a file
// that cannot be read or written) is passed on as it is.

constexpr int success_status = 0;
// An error its message names: a fatal error of the game, graphics that cannot start, a file
// refused (a merge's shard, a resume's results), a page, recording or results file that cannot
// be written, a robot that --check finds wrong.
constexpr int failure_status = 1;
// A command line that cannot be understood (the usual EX_USAGE).
constexpr int usage_error_status = 64;
// A fault of the program itself that reached its entry (the usual EX_SOFTWARE).
constexpr int internal_error_status = 70;

// After a stop by signal `signal`, as a shell reports it.
constexpr int signal_status(int signal) {
    return 128 + signal;
}

}  // namespace vx
