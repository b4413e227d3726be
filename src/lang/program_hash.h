#pragma once

#include <string>

namespace vx {

struct Robot;

// A fingerprint of a robot's compiled program (FNV-1a over its line count and words), as 16
// hexadecimal digits: shards of one run must have compiled the same programs, and a replay names
// the programs that played it.
std::string program_hash(const Robot& robot);

}  // namespace vx
