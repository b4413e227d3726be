#include "series/match_record.h"

namespace vx {

std::array<int, max_robots + 1> finishing_places(const MatchRecord& record) {
    std::array<int, max_robots + 1> places{};
    for (int s = 1; s <= record.robot_count; ++s) {
        const std::uint32_t mine = record.robots[static_cast<std::size_t>(s)].stats.ticks_survived;
        int place = 1;
        for (int t = 1; t <= record.robot_count; ++t) {
            if (record.robots[static_cast<std::size_t>(t)].stats.ticks_survived > mine) ++place;
        }
        places[static_cast<std::size_t>(s)] = place;
    }
    return places;
}

std::vector<std::uint64_t> RunHeader::held() const {
    return merged.empty() ? std::vector<std::uint64_t>{shard.index} : merged;
}

std::uint64_t RunHeader::held_matches() const {
    if (merged.empty()) return shard.size(matches);
    std::uint64_t total = 0;
    for (const std::uint64_t index : merged)
        total += Shard{index, shard.count}.size(matches);
    return total;
}

std::uint64_t RunHeader::held_match(std::uint64_t i) const {
    if (merged.empty()) return shard.first() + i * shard.count;
    // Round by round, each shard's match of the round in the order of the shards.
    return i / merged.size() * shard.count + merged[i % merged.size()];
}

std::string RunHeader::held_text() const {
    if (merged.empty()) return "shard " + shard.text();
    return "shards " + number_ranges(merged) + " of " + std::to_string(shard.count);
}

std::string number_ranges(const std::vector<std::uint64_t>& numbers) {
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        if (j < i + 2) j = i;  // two in a row are two numbers
        runs.push_back(std::to_string(numbers[i]) +
                       (j == i ? "" : "-" + std::to_string(numbers[j])));
        i = j + 1;
    }
    std::string text;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (r > 0) text += r + 1 == runs.size() ? " and " : ", ";
        text += runs[r];
    }
    return text;
}

}  // namespace vx
