#include "series/fingerprint.h"

#include <gnu/libc-version.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "driver/startup.h"
#include "lang/loader.h"
#include "series/play.h"
#include "series/silent.h"

namespace vx {

namespace {

// Robots that turn, drive, collide, fire missiles and the laser and scan all the time, so that
// the trigonometry of motion, scans and bursts all feeds the positions hashed. Programs without
// labels run round from the last line to the first.
constexpr std::array<std::array<std::string_view, 5>, 3> programs{{
    {"MOVE 80", "TURN 7", "IF ENEMY FIRE", "SHIFT 11", "IF SCAN<400 LFIRE"},
    {"BURN-ON", "MOVE 100", "TURN -13", "SFIRE", "SHIFT -17"},
    {"ANGLE 20", "MOVE 55", "HEAD 135", "IF SCAN<900 FIRE", "TURN 29"},
}};
constexpr std::uint32_t battle_ticks = 120;
constexpr std::uint64_t battle_seed = 0x5eed;

constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t fnv_prime = 0x100000001b3ULL;

void hash_bits(std::uint64_t& hash, std::uint64_t bits) {
    for (int byte = 0; byte < 8; ++byte) {
        hash ^= (bits >> (8 * byte)) & 0xffu;
        hash *= fnv_prime;
    }
}

void hash_real(std::uint64_t& hash, double value) {
    hash_bits(hash, std::bit_cast<std::uint64_t>(value));
}

std::string battle_hash() {
    SilentServices services(battle_seed);
    Game game(services.services());
    game.robot_count = static_cast<int>(programs.size());
    game.max_ticks = battle_ticks;
    for (int r = 1; r <= game.robot_count; ++r) {
        Robot& robot = game.robot(r);
        robot.name = "R" + std::to_string(r);
        const auto& lines = programs[static_cast<std::size_t>(r - 1)];
        for (std::size_t line = 0; line < lines.size(); ++line) {
            tokenize_and_compile(game, r, static_cast<int>(line + 1), lines[line]);
            ++robot.line_count;
        }
    }
    const MatchRecord record = play_match(game, 1);
    std::uint64_t hash = fnv_offset;
    hash_bits(hash, record.ticks);
    for (int r = 1; r <= game.robot_count; ++r) {
        const Robot& robot = game.robot(r);
        for (const double value : {robot.x, robot.y, robot.scan_distance})
            hash_real(hash, value);
        for (const std::int16_t value : {robot.heading, robot.armor, robot.heat, robot.speed})
            hash_bits(hash, static_cast<std::uint16_t>(value));
        for (const Missile& missile : robot.missiles) {
            hash_real(hash, missile.x);
            hash_real(hash, missile.y);
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string compiler() {
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "g++ " __VERSION__;
#else
    return "an unknown compiler";
#endif
}

std::string processor() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i386";
#elif defined(__arm__)
    return "arm";
#elif defined(__powerpc64__)
    return "ppc64";
#elif defined(__riscv)
    return "riscv";
#else
    return "an unknown processor";
#endif
}

}  // namespace

EngineIdentity engine_identity() {
    return {battle_hash(), std::string(product_name) + " " + product_version + ", " + compiler() +
                               ", " + processor() + ", glibc " + gnu_get_libc_version()};
}

}  // namespace vx
