#pragma once

#include <string>

#include "series/match_record.h"

namespace vx {

// A match's line of a results file, without its line end, appended to `out`: the bytes a JSON
// library writes for the object (keys in byte order, no spaces), formatted straight into the
// caller's buffer so that a run reusing one buffer allocates nothing per line. A league's line
// also names the pool's robot in each seat and their finishing places.
void append_match_line(std::string& out, const MatchRecord& record, bool league = false);

// The same line in a string of its own.
std::string match_line(const MatchRecord& record, bool league = false);

}  // namespace vx
