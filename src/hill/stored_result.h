#pragma once

#include <cstdint>
#include <string>

#include "series/match_record.h"

namespace vx {

// A match's result as hill.db keeps it: the record's numbers in a row, separated by spaces
// (ticks, winner, tick limit, robots, then each robot's armor and figures), about a fifth of
// its results line. The line is made again from it whenever one is wanted.
std::string stored_result(const MatchRecord& record);
// The record of match `number` back from what stored_result made; throws HillError for text it
// did not make.
MatchRecord stored_record(const std::string& text, std::uint64_t number);

}  // namespace vx
