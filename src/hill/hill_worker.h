#pragma once

#include <ostream>
#include <string>

namespace vx {

struct WorkOptions {
    std::string url;  // http://HOST:PORT of `hill serve`
    std::string token;
    unsigned jobs = 1;
};

// `hill work`: a machine lent to a hill. Refuses, before playing anything, a hill whose engine
// fingerprint or settings differ from what this program plays; then leases blocks of missing
// matches, plays them on `jobs` threads and posts their results back, until SIGINT, SIGTERM or
// SIGHUP: it posts what it finished and gives the rest of its lease back. It rides out a server
// that is away for a while. The progress line on `progress` (none without one), plain lines on
// `log`. Returns the exit status.
int work_for_hill(const WorkOptions& options, std::ostream* progress, std::ostream& log);

}  // namespace vx
