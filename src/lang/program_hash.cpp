#include "lang/program_hash.h"

#include <cstdint>
#include <cstdio>

#include "game/game.h"

namespace vx {

namespace {

constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t fnv_prime = 0x100000001b3ULL;

void hash_word(std::uint64_t& hash, std::int16_t word) {
    const auto bits = static_cast<std::uint16_t>(word);
    for (const unsigned byte : {bits & 0xffu, (bits >> 8u) & 0xffu}) {
        hash ^= byte;
        hash *= fnv_prime;
    }
}

}  // namespace

std::string program_hash(const Robot& robot) {
    std::uint64_t hash = fnv_offset;
    hash_word(hash, robot.line_count);
    for (int line = 1; line <= robot.line_count; ++line) {
        for (int w = 1; w <= words_per_line; ++w)
            hash_word(hash, robot.code[static_cast<std::size_t>(line)][w]);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace vx
