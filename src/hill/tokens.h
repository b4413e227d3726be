#pragma once

#include <string>
#include <string_view>

namespace vx {

// A new secret for an author: 32 bytes from the system's generator, as 64 hexadecimal digits.
std::string new_token();
// What is stored of a token: its BLAKE2b hash, as hexadecimal digits. Tokens are random and
// long, so a fast hash cannot be searched back to them.
std::string token_hash(std::string_view token);
// Whether two hashes are equal, compared in constant time.
bool same_hash(std::string_view a, std::string_view b);

}  // namespace vx
