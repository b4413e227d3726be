#include "series/resume.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "series/results_file.h"

namespace vx {
namespace {

RunHeader run_of(std::uint64_t seed, Shard shard = {}) {
    RunHeader h;
    h.version = "2.00";
    h.seed = seed;
    h.matches = 6;
    h.max_ticks = 100000;
    h.lines_per_tick = 2;
    h.max_missiles = 4;
    h.shard = shard;
    h.robots = {{"Bob", "00000000000000aa"}, {"Al", "00000000000000bb"}};
    return h;
}

MatchRecord match(std::uint64_t number) {
    MatchRecord r;
    r.number = number;
    r.ticks = 100 + static_cast<std::uint32_t>(number);
    r.winner = 1 + static_cast<int>(number % 2);
    r.robot_count = 2;
    r.robots[r.winner].armor = 40;
    r.robots[1].stats.missiles_fired = static_cast<std::uint32_t>(number * 3);
    return r;
}

// The lines of a run of shard 1/2 of six matches (matches 1, 3, 5), as the batch writes them.
const RunHeader run = run_of(7, {1, 2});
const std::string header = header_line(run) + "\n";
const std::string line1 = match_line(match(1)) + "\n";
const std::string line3 = match_line(match(3)) + "\n";
const std::string line5 = match_line(match(5)) + "\n";
const std::string end = end_line(3) + "\n";

std::string cut(const std::string& line) {
    return line.substr(0, line.size() / 2);
}

struct Kept {
    KeptResults kept;
    std::vector<MatchRecord> records;
};

Kept read(const std::string& text) {
    std::istringstream in(text);
    Kept k;
    k.kept = read_kept_results(in, "r.jsonl", run,
                               [&k](const MatchRecord& r) { k.records.push_back(r); });
    return k;
}

TEST(Resume, KeepsTheCompleteMatchLinesAndCutsWhatFollows) {
    struct Case {
        std::string text;
        std::uint64_t matches;
        std::size_t bytes;  // kept of text
    };
    const std::string two = header + line1 + line3;
    const Case cases[] = {
        {"", 0, 0},
        {cut(header), 0, 0},  // killed while writing the header
        {header, 0, header.size()},
        {two, 2, two.size()},
        {two + cut(line5), 2, two.size()},
        {two + line5.substr(0, line5.size() - 1), 2, two.size()},  // all but its newline
        {two + line5 + end, 3, two.size() + line5.size()},         // complete: the end is cut
        {two + line5 + cut(end), 3, two.size() + line5.size()},
    };
    for (const Case& c : cases) {
        const Kept k = read(c.text);
        EXPECT_EQ(k.kept.matches, c.matches) << c.text;
        EXPECT_EQ(k.kept.bytes, c.bytes) << c.text;
        const std::vector<MatchRecord> expected = {match(1), match(3), match(5)};
        EXPECT_EQ(k.records,
                  std::vector<MatchRecord>(expected.begin(),
                                           expected.begin() + static_cast<long>(c.matches)));
    }
}

TEST(Resume, RefusesAFileItMustNotWriteOver) {
    struct Case {
        std::string text;
        std::string error;
    };
    std::string spaced = line3;
    spaced.insert(1, " ");
    const Case cases[] = {
        {header_line(run_of(8, {1, 2})) + "\n",
         "r.jsonl:1: the results of another run (the seed differs: it holds the run of --seed 8)"},
        {header_line(run_of(7, {2, 2})) + "\n",
         "r.jsonl:1: the results of another run (it holds shard 2/2)"},
        {header_line(run_of(7)) + "\n",
         "r.jsonl:1: the results of another run (the number of shards differs)"},
        {"hello\n", "r.jsonl:1: not a JSON line (broken or cut short)"},
        {"hello", "r.jsonl:1: not the header line of this run, nor the start of it"},
        {header + line1 + cut(line3) + "\n" + line5,
         "r.jsonl:3: not a JSON line (broken or cut short)"},
        {header + line3, "r.jsonl:2: match 3 where match 1 of shard 1/2 was expected"},
        {header + line1 + spaced, "r.jsonl:3: not written as this run writes its lines"},
        {header + line1 + end, "r.jsonl:3: a \"match\" line was expected"},
        {header + line1 + line3 + line5 + line5, "r.jsonl:5: more matches than the shard has"},
        {header + line1 + line3 + line5 + end + "x", "r.jsonl:6: a line after the end line"},
        {header + std::string(100000, '{'),
         "r.jsonl:2: longer than 65536 bytes, more than any results line"},
    };
    for (const Case& c : cases) {
        try {
            read(c.text);
            ADD_FAILURE() << "kept: " << c.text.substr(0, 200);
        } catch (const ResultsError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

}  // namespace
}  // namespace vx
