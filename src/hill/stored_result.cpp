/*
 * Turns a MatchRecord into a flat row of numbers and back, as spaced decimal text or as packed
 * bytes. Both forms and both directions go through each_number and each_figure, which pass the
 * numbers by reference to a visitor: a writer reads them, a reader fills them in. The match's own
 * numbers come first because the robot count among them says how many robot parts follow. Readers
 * check that count before looping over robots and throw HillError when numbers are missing or left
 * over.
 */
#include "hill/stored_result.h"

#include <sstream>

#include "hill/hill_store.h"

namespace vx {

namespace {

// Every figure of a robot's part, in the order they are kept.
template <typename Visit>
void each_figure(RobotResult& r, const Visit& visit) {
    // Each field is widened to 64 bits, visited and written back, so one visitor serves all field
    // types. The order here is the stored format: moving or adding a figure makes results already
    // kept unreadable or misread.
    MatchStats& s = r.stats;
    std::int64_t armor = r.armor;
    visit(armor);
    r.armor = static_cast<std::int16_t>(armor);
    const auto number = [&visit](std::uint32_t& value) {
        std::int64_t wide = value;
        visit(wide);
        value = static_cast<std::uint32_t>(wide);
    };
    number(s.ticks_survived);
    number(s.kills);
    for (std::uint32_t& d : s.damage_dealt)
        number(d);
    for (std::uint32_t& d : s.damage_taken)
        number(d);
    number(s.missiles_fired);
    number(s.missiles_hit);
    number(s.laser_shots);
    number(s.laser_hits);
}

// Every number of a record, the match's own first, in the order both forms keep them.
template <typename Visit>
void each_number(MatchRecord& record, const Visit& visit) {
    std::int64_t ticks = record.ticks;
    std::int64_t winner = record.winner;
    std::int64_t limit = record.tick_limit ? 1 : 0;
    std::int64_t count = record.robot_count;
    visit(ticks);
    visit(winner);
    visit(limit);
    visit(count);
    record.ticks = static_cast<std::uint32_t>(ticks);
    record.winner = static_cast<int>(winner);
    record.tick_limit = limit == 1;
    record.robot_count = static_cast<int>(count);
}

// Has to hold before the robots are read, since robot_count bounds the index into `robots`. A
// winner of 0 passes; one above the robot count does not.
bool sized(const MatchRecord& record) {
    return record.robot_count >= 2 && record.robot_count <= max_robots && record.winner >= 0 &&
           record.winner <= record.robot_count;
}

[[noreturn]] void damaged(std::uint64_t number) {
    throw HillError("hill.db: the result of match " + std::to_string(number) + " is damaged");
}

// Signed numbers (armor) zigzagged, so that small ones of either sign take one byte.
void put(std::string& out, std::int64_t value) {
    // Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3, so -64 to 63 fit one byte. Seven bits go out at a
    // time, lowest first, with the high bit set while more follow: 300 becomes 600 and is written
    // as 0xd8 0x04.
    auto wide = (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
    while (wide >= 0x80) {
        out.push_back(static_cast<char>((wide & 0x7f) | 0x80));
        wide >>= 7;
    }
    out.push_back(static_cast<char>(wide));
}

// The next number of `bytes` from `at`; false at the end or in a cut number.
bool take(std::string_view bytes, std::size_t& at, std::int64_t& value) {
    std::uint64_t wide = 0;
    // At most ten bytes are read, enough for 64 bits; a number that still goes on after them is
    // refused like a cut one.
    for (int shift = 0; at < bytes.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        wide |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            // Undoes the zigzag: 5 has its low bit set, so 2 is xored with -1 and gives -3.
            value = static_cast<std::int64_t>(wide >> 1) ^ -static_cast<std::int64_t>(wide & 1);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string stored_result(const MatchRecord& record) {
    std::ostringstream out;
    // The visitors take references they may write through, so a const record is copied first.
    MatchRecord copy = record;
    bool first = true;
    const auto write = [&](std::int64_t& value) {
        out << (first ? "" : " ") << value;
        first = false;
    };
    each_number(copy, write);
    for (int r = 1; r <= copy.robot_count; ++r)
        each_figure(copy.robots[static_cast<std::size_t>(r)], write);
    return out.str();
}

MatchRecord stored_record(const std::string& text, std::uint64_t number) {
    std::istringstream in(text);
    MatchRecord record;
    record.number = number;
    const auto read = [&in](std::int64_t& value) { in >> value; };
    each_number(record, read);
    // A failed read leaves the stream failed, so one look after several reads is enough.
    if (!in || !sized(record)) damaged(number);
    for (int r = 1; r <= record.robot_count; ++r)
        each_figure(record.robots[static_cast<std::size_t>(r)], read);
    std::string rest;
    // Reading the last figure up to the end of the text does not fail the stream, so `!in` means a
    // figure was missing. Any further word means the text is too long.
    if (!in || (in >> rest)) damaged(number);
    return record;
}

std::string packed_result(const MatchRecord& record) {
    std::string out;
    MatchRecord copy = record;
    const auto write = [&out](std::int64_t& value) { put(out, value); };
    each_number(copy, write);
    for (int r = 1; r <= copy.robot_count; ++r)
        each_figure(copy.robots[static_cast<std::size_t>(r)], write);
    return out;
}

MatchRecord unpacked_result(std::string_view bytes, std::uint64_t number) {
    MatchRecord record;
    record.number = number;
    std::size_t at = 0;
    bool whole = true;
    // Once a read fails `whole` stays false and later reads are skipped, so one check after a
    // group of them will do.
    const auto read = [&](std::int64_t& value) { whole = whole && take(bytes, at, value); };
    each_number(record, read);
    if (!whole || !sized(record)) damaged(number);
    for (int r = 1; r <= record.robot_count; ++r)
        each_figure(record.robots[static_cast<std::size_t>(r)], read);
    // Bytes left over after the last robot count as damage too.
    if (!whole || at != bytes.size()) damaged(number);
    return record;
}

// No count is written; the end of the bytes ends the list. Seats 1, 2 and 70 take four bytes,
// since 70 doubles to 140 and needs two.
std::string packed_seats(const std::vector<int>& seats) {
    std::string out;
    for (const int s : seats)
        put(out, s);
    return out;
}

std::vector<int> unpacked_seats(std::string_view bytes) {
    std::vector<int> seats;
    std::size_t at = 0;
    for (std::int64_t s = 0; at < bytes.size();) {
        if (!take(bytes, at, s)) throw HillError("hill.db: a match's seats are damaged");
        seats.push_back(static_cast<int>(s));
    }
    return seats;
}

}  // namespace vx
