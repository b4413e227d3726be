#pragma once

#include <cerrno>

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

// The exit status that passes on system error number `error`: the number as Linux numbers it,
// which the README lists. The web engine's C library numbers its errors otherwise.
constexpr int error_status(int error) {
#if defined(__EMSCRIPTEN__)
    constexpr int linux_numbers[][2] = {
        {EPERM, 1},      {ENOENT, 2},  {EINTR, 4},      {EIO, 5},      {ENXIO, 6},
        {EBADF, 9},      {EAGAIN, 11}, {ENOMEM, 12},    {EACCES, 13},  {EBUSY, 16},
        {EEXIST, 17},    {EXDEV, 18},  {ENODEV, 19},    {ENOTDIR, 20}, {EISDIR, 21},
        {EINVAL, 22},    {ENFILE, 23}, {EMFILE, 24},    {ETXTBSY, 26}, {EFBIG, 27},
        {ENOSPC, 28},    {ESPIPE, 29}, {EROFS, 30},     {EPIPE, 32},   {ENAMETOOLONG, 36},
        {ENOTEMPTY, 39}, {ELOOP, 40},  {EOVERFLOW, 75}, {EDQUOT, 122}};
    for (const auto& [own, linux_number] : linux_numbers)
        if (own == error) return linux_number;
    return 5;  // EIO
#else
    return error;
#endif
}

// After a stop by signal `signal`, as a shell reports it.
constexpr int signal_status(int signal) {
    return 128 + signal;
}

}  // namespace vx
