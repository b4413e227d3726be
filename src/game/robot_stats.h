#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vx {

// What took armor off a robot. The first four credit the robot that dealt the blow.
enum class DamageCause : std::uint8_t {
    missile,
    laser,
    collision,
    explosion,  // the chain damage of a robot's destruction
    wall,
    heat,      // heat damage and meltdown
    destruct,  // the DESTRUCT statement
};
constexpr std::size_t damage_cause_count = 7;

constexpr std::size_t cause_index(DamageCause cause) {
    return static_cast<std::size_t>(cause);
}

// The causes' names by index, in tables, result files and traces.
constexpr std::array<const char*, damage_cause_count> damage_cause_names{
    "missile", "laser", "collision", "explosion", "wall", "heat", "destruct"};
constexpr const char* cause_name(DamageCause cause) {
    return damage_cause_names[cause_index(cause)];
}
// The causes that credit an attacker: the first four.
constexpr std::size_t crediting_cause_count = 4;

// Who and what dealt a blow. The attacker (0 for nobody) is credited with the damage of a
// missile, laser, collision or explosion, and with the kill when the blow destroys its target;
// nobody is credited for walls, heat, DESTRUCT or a robot's own missile.
struct DamageSource {
    DamageCause cause;
    int attacker = 0;

    // The robot credited when robot k of robot_count takes this blow; 0 for nobody.
    constexpr int credited(int k, int robot_count) const {
        const bool credits = cause_index(cause) < crediting_cause_count;
        return credits && attacker >= 1 && attacker <= robot_count && attacker != k ? attacker : 0;
    }
};

// A robot's figures of the current match, counted by the engine as it plays; cleared when the
// robot is placed for a match. Damage is the armor actually lost.
struct MatchStats {
    std::uint32_t ticks_survived = 0;  // ticks at whose end the robot was alive
    std::uint32_t kills = 0;
    // Armor taken off other robots, and off this one, by cause.
    std::array<std::uint32_t, damage_cause_count> damage_dealt{};
    std::array<std::uint32_t, damage_cause_count> damage_taken{};
    std::uint32_t missiles_fired = 0;
    std::uint32_t missiles_hit = 0;  // missiles whose burst took armor off another robot
    std::uint32_t laser_shots = 0;
    std::uint32_t laser_hits = 0;  // shots whose blast took armor off another robot

    bool operator==(const MatchStats&) const = default;

    std::uint32_t& dealt(DamageCause c) { return damage_dealt[cause_index(c)]; }
    std::uint32_t& taken(DamageCause c) { return damage_taken[cause_index(c)]; }
    std::uint32_t dealt(DamageCause c) const { return damage_dealt[cause_index(c)]; }
    std::uint32_t taken(DamageCause c) const { return damage_taken[cause_index(c)]; }
};

}  // namespace vx
