#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "series/match_record.h"

namespace vx {

// A match's result as workers post it: the record's numbers in a row, separated by spaces
// (ticks, winner, tick limit, robots, then each robot's armor and figures), about a fifth of
// its results line. The line is made again from it whenever one is wanted.
std::string stored_result(const MatchRecord& record);
// The record of match `number` back from what stored_result made; throws HillError for text it
// did not make.
MatchRecord stored_record(const std::string& text, std::uint64_t number);

// The same numbers as hill.db keeps them: each a variable-length integer of 7 bits a byte,
// so that a duel's result takes some 50 bytes.
std::string packed_result(const MatchRecord& record);
// Throws HillError for bytes packed_result did not make.
MatchRecord unpacked_result(std::string_view bytes, std::uint64_t number);

// A match's robot ids by seat, packed alike.
std::string packed_seats(const std::vector<int>& seats);
std::vector<int> unpacked_seats(std::string_view bytes);

}  // namespace vx
