#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace vx {

class HillStore;

struct ServeOptions {
    std::string folder;
    std::string listen;  // HOST:PORT; port 0 takes a free one
    unsigned jobs = 1;   // threads playing in the background; 0: none
    // Workers on other machines: how long a lease lasts, and how much of their work is played
    // again.
    unsigned lease_seconds = 300;
    std::size_t lease_matches = 256;
    std::uint64_t checked_blocks = 2;
    double check_share = 0.1;
};

// What one author or one address may do.
struct HillLimits {
    std::size_t request_bytes = 256 * 1024;
    std::uint64_t robots_per_author = 20;
    std::size_t submissions_per_minute = 10;  // per author
    std::size_t changes_per_minute = 30;      // per address: registrations, submissions, checks
    std::size_t replays_per_minute = 30;      // per address: each is a match played again
};

// `hill serve`: the hill's pages and JSON API over HTTP on `options.listen`, its missing
// matches played meanwhile on options.jobs threads, until SIGINT, SIGTERM or SIGHUP. Says where
// it listens and what it refuses on `log`. Returns the exit status.
int serve_hill(HillStore& store, const ServeOptions& options, std::ostream& log);

}  // namespace vx
