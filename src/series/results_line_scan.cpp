#include "series/results_line_scan.h"

#include <charconv>
#include <limits>

#include "game/limits.h"
#include "series/match_line.h"

namespace vx {

namespace {

constexpr std::uint64_t most_counted = std::numeric_limits<std::uint32_t>::max();

// The whole numbers of a line one after another, whatever stands between them: the keys of a
// match line hold no digits, and the line made again from them shows whether they stood where
// they belong.
class Numbers {
  public:
    explicit Numbers(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    // The next number, if there is one and it is at most `most`.
    bool next(std::uint64_t& value, std::uint64_t most = most_counted) {
        while (at_ != end_ && (*at_ < '0' || *at_ > '9'))
            ++at_;
        const auto [after, error] = std::from_chars(at_, end_, value);
        if (error != std::errc{}) return false;
        at_ = after;
        return value <= most;
    }
    bool next(std::uint32_t& value) {
        std::uint64_t number = 0;
        if (!next(number)) return false;
        value = static_cast<std::uint32_t>(number);
        return true;
    }
    // Whether the character after the last number is `c`.
    bool then(char c) const { return at_ != end_ && *at_ == c; }
    std::string_view rest() const { return {at_, static_cast<std::size_t>(end_ - at_)}; }

  private:
    const char* at_;
    const char* end_;
};

bool scan_robot(Numbers& numbers, RobotResult& result) {
    std::uint64_t armor = 0;
    if (!numbers.next(armor, 100)) return false;
    result.armor = static_cast<std::int16_t>(armor);
    MatchStats& s = result.stats;
    for (const std::size_t cause : dealt_causes_in_line()) {
        if (!numbers.next(s.damage_dealt[cause])) return false;
    }
    for (const std::size_t cause : taken_causes_in_line()) {
        if (!numbers.next(s.damage_taken[cause])) return false;
    }
    return numbers.next(s.kills) && numbers.next(s.laser_hits) && numbers.next(s.laser_shots) &&
           numbers.next(s.missiles_fired) && numbers.next(s.missiles_hit) &&
           numbers.next(s.ticks_survived);
}

// A league's or a comparison's seats: 2 to 6 robots of the pool.
bool scan_field(Numbers& numbers, const RunHeader& header, MatchRecord& record) {
    record.robot_count = 0;
    do {
        std::uint64_t entrant = 0;
        if (record.robot_count == max_robots || !numbers.next(entrant, header.robots.size() - 1))
            return false;
        record.entrants[static_cast<std::size_t>(++record.robot_count)] =
            static_cast<std::int16_t>(entrant);
    } while (numbers.then(','));
    return record.robot_count >= 2;
}

}  // namespace

bool scan_match_line(std::string_view text, const RunHeader& header, std::uint64_t number,
                     MatchRecord& record, std::string& scratch) {
    const bool fields = header.has_fields();
    if (!text.starts_with(fields ? "{\"field\":[" : "{\"match\":")) return false;
    record = MatchRecord{};
    Numbers numbers(text);
    record.robot_count = static_cast<int>(header.robots.size());
    if (fields && !scan_field(numbers, header, record)) return false;
    if (!numbers.next(record.number, number) || record.number != number) return false;
    // A league's finishing places come from the robots' figures: the line made again has them.
    if (fields) {
        for (int s = 0; s < record.robot_count; ++s) {
            std::uint64_t place = 0;
            if (!numbers.next(place, max_robots)) return false;
        }
    }
    for (int r = 1; r <= record.robot_count; ++r) {
        if (!scan_robot(numbers, record.robots[static_cast<std::size_t>(r)])) return false;
    }
    record.tick_limit = numbers.rest().starts_with("],\"tick_limit\":true");
    std::uint64_t winner = 0;
    if (!numbers.next(record.ticks) ||
        !numbers.next(winner, static_cast<std::uint64_t>(record.robot_count)))
        return false;
    record.winner = static_cast<int>(winner);
    scratch.clear();
    append_match_line(scratch, record, fields);
    return scratch == text;
}

}  // namespace vx
