#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "series/match_record.h"

namespace vx {

// A match's line of a results file, without its line end, appended to `out`: the bytes a JSON
// library writes for the object (keys in byte order, no spaces), formatted straight into the
// caller's buffer so that a run reusing one buffer allocates nothing per line. A league's line
// also names the pool's robot in each seat and their finishing places.
void append_match_line(std::string& out, const MatchRecord& record, bool league = false);

// The damage causes of a line's "damage_dealt" and "damage_taken", in the order they stand there
// (the order of their names).
const std::array<std::size_t, crediting_cause_count>& dealt_causes_in_line();
const std::array<std::size_t, damage_cause_count>& taken_causes_in_line();

// The same line in a string of its own.
std::string match_line(const MatchRecord& record, bool league = false);

}  // namespace vx
