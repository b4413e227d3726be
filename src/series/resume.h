#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "series/match_record.h"

namespace vx {

// What the results file of an interrupted batch keeps for the run to go on.
struct KeptResults {
    std::uint64_t matches = 0;  // the shard's first matches, whose lines are complete
    std::uint64_t bytes = 0;    // the header and those lines; whatever follows is cut
};

// Reads the results file `name` that an earlier, interrupted run of `header` left, handing each
// match it keeps to `on_match`. A torn last line (the run was killed while writing it) and the
// end line of a run that was complete are not kept. An empty file, or one whose header line was
// cut short, keeps nothing. Throws ResultsError, naming the file and the line, for a file of
// another run, a line that is no results line and a line after the end line: a file that this
// run must not write over.
KeptResults read_kept_results(std::istream& in, const std::string& name, const RunHeader& header,
                              const std::function<void(const MatchRecord&)>& on_match);

// What the results file `file` of an interrupted run of `header` keeps, each kept match handed
// to `on_match` (which may refuse one by throwing ResultsError). A file that does not exist
// keeps nothing: the run starts afresh. None after saying on `errors` why the run cannot go on
// with the file (not a regular file, unreadable, or refused as above; a compressed file is read as
// its text); the file is then left as it is.
std::optional<KeptResults> kept_results(const std::string& file, const RunHeader& header,
                                        const std::function<void(const MatchRecord&)>& on_match,
                                        std::ostream& errors);

}  // namespace vx
