/*
 * Builds the JSON text of a match record by appending to one string, with no tree in between. Keys
 * come out in alphabetical order because the calls stand in that order, and the damage causes
 * follow index tables sorted at compile time. A new key therefore has to be put in at its
 * alphabetical place.
 */
#include "series/match_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace vx {

namespace {

// The damage causes of an object in the order of their names, as the keys of a JSON object
// are written.
template <std::size_t count>
constexpr std::array<std::size_t, count> causes_by_name() {
    // Starts as 0, 1, 2 and is sorted by the names behind the numbers: for names "b", "c", "a" it
    // ends as 2, 0, 1, the causes in the order to write them.
    std::array<std::size_t, count> order{};
    for (std::size_t c = 0; c < count; ++c)
        order[c] = c;
    std::sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
        return std::string_view(damage_cause_names[a]) < std::string_view(damage_cause_names[b]);
    });
    return order;
}
// Covers only the causes numbered below crediting_cause_count, so those that credit a robot have
// to come first in damage_cause_names.
constexpr auto dealt_order = causes_by_name<crediting_cause_count>();
constexpr auto taken_order = causes_by_name<damage_cause_count>();

// Room for the longest line of six robots, so that a fresh buffer grows once.
constexpr std::size_t line_room = 2560;

// The longest 64-bit number takes 20 characters, sign included, so the 24 suffice and the error
// code of to_chars is not looked at. Callers pick the signed or unsigned overload by the type they
// name in braces.
void put_number(std::string& out, std::int64_t v) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), v).ptr;
    out.append(digits.data(), end);
}
void put_number(std::string& out, std::uint64_t v) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), v).ptr;
    out.append(digits.data(), end);
}

// `"name":`, after a comma unless it opens its object.
void put_key(std::string& out, std::string_view name, bool first = false) {
    if (!first) out += ',';
    out += '"';
    // Written without escaping, so a name must hold no quote, backslash or control character.
    out += name;
    out += "\":";
}

// `damage` is indexed by cause and `order` says which entries to write, so a shorter `order`
// leaves the other causes out.
template <std::size_t count>
void put_causes(std::string& out, std::string_view name,
                const std::array<std::uint32_t, damage_cause_count>& damage,
                const std::array<std::size_t, count>& order) {
    put_key(out, name);
    out += '{';
    for (std::size_t i = 0; i < count; ++i) {
        put_key(out, damage_cause_names[order[i]], i == 0);
        put_number(out, std::uint64_t{damage[order[i]]});
    }
    out += '}';
}

void put_robot(std::string& out, const RobotResult& result) {
    const MatchStats& s = result.stats;
    out += '{';
    put_key(out, "armor", true);
    put_number(out, std::int64_t{result.armor});
    put_causes(out, "damage_dealt", s.damage_dealt, dealt_order);
    put_causes(out, "damage_taken", s.damage_taken, taken_order);
    put_key(out, "kills");
    put_number(out, std::uint64_t{s.kills});
    put_key(out, "laser_hits");
    put_number(out, std::uint64_t{s.laser_hits});
    put_key(out, "laser_shots");
    put_number(out, std::uint64_t{s.laser_shots});
    put_key(out, "missiles_fired");
    put_number(out, std::uint64_t{s.missiles_fired});
    put_key(out, "missiles_hit");
    put_number(out, std::uint64_t{s.missiles_hit});
    put_key(out, "ticks_survived");
    put_number(out, std::uint64_t{s.ticks_survived});
    out += '}';
}

// A list of numbers for seats 1..robot_count.
template <typename Number>
void put_seats(std::string& out, std::string_view name,
               const std::array<Number, max_robots + 1>& seats, int robot_count, bool first) {
    put_key(out, name, first);
    out += '[';
    // Seats count from 1, so entry 0 of the array is not written; no robots give an empty list.
    for (int r = 1; r <= robot_count; ++r) {
        if (r > 1) out += ',';
        put_number(out, std::int64_t{seats[static_cast<std::size_t>(r)]});
    }
    out += ']';
}

}  // namespace

// Hands out the table the writer itself uses, so a caller that follows it meets the causes just as
// they stand in the line.
const std::array<std::size_t, crediting_cause_count>& dealt_causes_in_line() {
    return dealt_order;
}

const std::array<std::size_t, damage_cause_count>& taken_causes_in_line() {
    return taken_order;
}

// Adds to what `out` already holds and ends without a line feed, which is left to the caller.
void append_match_line(std::string& out, const MatchRecord& record, bool league) {
    out += '{';
    if (league) put_seats(out, "field", record.entrants, record.robot_count, true);
    // Opens the object only when no "field" came before: {"match":5 against
    // {"field":[2,4],"match":5.
    put_key(out, "match", !league);
    put_number(out, record.number);
    if (league) put_seats(out, "places", finishing_places(record), record.robot_count, false);
    put_key(out, "robots");
    out += '[';
    for (int r = 1; r <= record.robot_count; ++r) {
        if (r > 1) out += ',';
        put_robot(out, record.robots[static_cast<std::size_t>(r)]);
    }
    out += ']';
    put_key(out, "tick_limit");
    out += record.tick_limit ? "true" : "false";
    put_key(out, "ticks");
    put_number(out, std::uint64_t{record.ticks});
    put_key(out, "type");
    out += "\"match\"";
    put_key(out, "winner");
    put_number(out, std::int64_t{record.winner});
    out += '}';
}

std::string match_line(const MatchRecord& record, bool league) {
    std::string line;
    line.reserve(line_room);
    append_match_line(line, record, league);
    return line;
}

}  // namespace vx
