#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx {

// Eight pixels at a time in one 64-bit word, for the loops over whole rows of a picture that
// the compiler does not vectorize by itself.
namespace byte_lanes {

constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t low_bits = 0x7f7f7f7f7f7f7f7fu;

inline std::uint64_t load(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline void store(std::uint8_t* bytes, std::uint64_t word) {
    std::memcpy(bytes, &word, sizeof word);
}

// The top bit of each byte of `word` that is not 0, nothing else.
inline std::uint64_t nonzero(std::uint64_t word) {
    return (((word & low_bits) + low_bits) | word) & ~low_bits;
}

// How many bytes at the start of `word` in memory order are 0, given that one is not.
inline std::size_t leading_zero_bytes(std::uint64_t marks) {
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                                : std::countl_zero(marks);
    return static_cast<std::size_t>(bits) / 8;
}

}  // namespace byte_lanes

}  // namespace vx
