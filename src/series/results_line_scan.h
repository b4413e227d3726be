#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "series/match_record.h"

namespace vx {

// Reads the line of match `number` of the run `header` into `record` without a JSON parser, when
// the line is exactly what this program writes for it (`scratch` holds the line made again to
// check that) and every figure is one a results file may hold. False for anything else: the
// line is then read the long way, which says what is wrong with it. A merge reads most of its
// time in match lines; this reads them many times faster.
bool scan_match_line(std::string_view text, const RunHeader& header, std::uint64_t number,
                     MatchRecord& record, std::string& scratch);

}  // namespace vx
