#include "series/results_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "fakes/fakes.h"
#include "fakes/temp_dir.h"

namespace vx {
namespace {

using fake::lines_of;

RunHeader header_of_run(Shard shard = {}) {
    RunHeader h;
    h.version = "2.00";
    h.seed = 18446744073709551615ULL;
    h.matches = 3;
    h.max_ticks = 100000;
    h.lines_per_tick = 2;
    h.max_missiles = 4;
    h.fingerprint = "0123456789abcdef";
    h.build = "Varkonix 2.00, a compiler";
    h.shard = shard;
    h.robots = {{"Bob", "00000000000000aa"}, {"Al \"the\" second", "00000000000000bb"}};
    return h;
}

MatchRecord record(std::uint64_t number) {
    MatchRecord r;
    r.number = number;
    r.ticks = 100 + static_cast<std::uint32_t>(number);
    r.winner = number == 2 ? 0 : 1;
    r.tick_limit = number == 2;
    r.robot_count = 2;
    r.robots[1].armor = 37;
    MatchStats& s = r.robots[1].stats;
    s.ticks_survived = r.ticks;
    s.kills = 1;
    s.dealt(DamageCause::laser) = 63;
    s.dealt(DamageCause::explosion) = 4294967295u;
    s.taken(DamageCause::heat) = 2;
    s.taken(DamageCause::destruct) = 5;
    s.missiles_fired = 7;
    s.missiles_hit = 3;
    s.laser_shots = 9;
    s.laser_hits = 8;
    r.robots[2].stats.taken(DamageCause::laser) = 63;
    return r;
}

std::string three_matches() {
    std::ostringstream out;
    ResultsWriter writer(out, "test");
    writer.header(header_of_run());
    for (std::uint64_t m = 1; m <= 3; ++m)
        writer.match(record(m));
    writer.end(3);
    return out.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(ResultsFile, ReadsBackWhatWasWritten) {
    const std::string text = three_matches();
    ASSERT_EQ(lines_of(text).size(), 5u);
    std::istringstream in(text);
    std::vector<MatchRecord> read;
    const RunHeader header =
        read_results(in, "r.jsonl", [&](const MatchRecord& r) { read.push_back(r); });
    EXPECT_EQ(header, header_of_run());
    ASSERT_EQ(read.size(), 3u);
    for (std::uint64_t m = 1; m <= 3; ++m)
        EXPECT_EQ(read[m - 1], record(m)) << m;
}

TEST(ResultsFile, BrokenAndCutShortFilesAreRefusedAtTheirLine) {
    struct Case {
        const char* what;
        std::string text;
        std::uint64_t line;
        const char* message;
    };
    const std::vector<std::string> good = lines_of(three_matches());
    auto without = [&](std::size_t i) {
        std::vector<std::string> l = good;
        l.erase(l.begin() + static_cast<long>(i));
        return joined(l);
    };
    auto replaced = [&](std::size_t i, const std::string& from, const std::string& to) {
        std::vector<std::string> l = good;
        l[i].replace(l[i].find(from), from.size(), to);
        return joined(l);
    };
    const std::string whole = joined(good);
    const Case cases[] = {
        {"empty", "", 1, "empty"},
        {"no_end_line", without(4), 4, "cut short: the end line is missing after 3 of 3"},
        {"cut_inside_a_line", whole.substr(0, whole.size() - 20), 5, "not a JSON line"},
        {"cut_after_a_match", joined({good[0], good[1]}), 2, "cut short"},
        {"a_match_left_out", without(2), 3, "match 3 where match 2 of shard 1/1 was expected"},
        {"end_line_miscounts", replaced(4, "3", "4"), 5, "the end line after 3 of 3"},
        {"text_after_the_end", whole + "{}\n", 6, "a line after the end line"},
        {"not_json", replaced(2, "{", "<"), 3, "not a JSON line"},
        {"missing_field", replaced(1, "\"kills\"", "\"kill\""), 2, "\"kills\" is missing"},
        {"negative_count", replaced(1, "\"kills\":1", "\"kills\":-1"), 2, "\"kills\" is not"},
        {"winner_out_of_range", replaced(1, "\"winner\":1", "\"winner\":3"), 2, "\"winner\""},
        {"armor_out_of_range", replaced(1, "\"armor\":37", "\"armor\":101"), 2, "\"armor\""},
        {"header_first", joined({good[1], good[0]}), 1, "a \"run\" line was expected"},
        {"shard_beyond_count", replaced(0, "\"index\":1", "\"index\":2"), 1, "the shard"},
        // A merge's file of several shards.
        {"merged_shards_out_of_order",
         replaced(0, "\"count\":1,\"index\":1", "\"count\":4,\"indices\":[3,2]"), 1,
         "\"indices\" are not shards in ascending order"},
        {"merged_shard_beyond_count",
         replaced(0, "\"count\":1,\"index\":1", "\"count\":4,\"indices\":[2,5]"), 1,
         "the shards are not K/N"},
        {"merged_one_shard", replaced(0, "\"count\":1,\"index\":1", "\"count\":4,\"indices\":[2]"),
         1, "fewer than two shards"},
        {"merged_shards_lacking_a_match",
         replaced(0, "\"count\":1,\"index\":1", "\"count\":3,\"indices\":[1,3]"), 3,
         "match 2 where match 3 of shards 1 and 3 of 3 was expected"},
        {"one_robot", replaced(0, "},{\"name\":\"Al", "}],\"x\":[{\"name\":\"Al"), 1, "2 to 6"},
        {"old_numbering", replaced(0, "\"format\":2,", ""), 1, "of an older version"},
        {"newer_format", replaced(0, "\"format\":2", "\"format\":3"), 1, "results format 3"},
        {"no_fingerprint", replaced(0, "\"fingerprint\"", "\"print\""), 1, "\"fingerprint\""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        try {
            read_results(in, "r.jsonl", [](const MatchRecord&) {});
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ResultsError& e) {
            EXPECT_EQ(e.file(), "r.jsonl") << c.what;
            EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// A league's lines name the pool's robot in each seat: read back as written, and refused where a
// seat is not the pool's or the field is no field.
TEST(ResultsFile, ALeaguesSeatsAreReadBackAndChecked) {
    RunHeader header = header_of_run();
    header.league = LeaguePlan{2, 0, 1};
    header.robots.push_back({"Cy", "00000000000000cc"});
    MatchRecord one = record(1);
    one.entrants[1] = 2;
    one.entrants[2] = 0;
    std::ostringstream out;
    ResultsWriter writer(out, "test");
    header.matches = 1;
    writer.header(header);
    writer.match(one);
    writer.end(1);
    const std::string good = out.str();
    std::istringstream in(good);
    std::vector<MatchRecord> read;
    read_results(in, "r.jsonl", [&](const MatchRecord& r) { read.push_back(r); });
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], one);
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"\"field\":[2,0]", "\"field\":[3,0]", "\"field\" names a robot that is not in the pool"},
        {"\"field\":[2,0]", "\"field\":[2]", "\"field\" does not hold 2 to 6 robots"},
        {"\"field\":[2,0]", "\"field\":[2,0,1]", "not one entry for every robot"},
        {"\"field\":[2,0]", "\"field\":[2,0,1,2,0,1,2]", "\"field\" does not hold 2 to 6 robots"},
        {"\"winner\":1", "\"winner\":3", "\"winner\" is not a whole number from 0 to 2"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        std::istringstream broken(text);
        try {
            read_results(broken, "r.jsonl", [](const MatchRecord&) {});
            ADD_FAILURE() << c.to << ": accepted";
        } catch (const ResultsError& e) {
            EXPECT_EQ(e.line(), 2u) << c.to;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.to << ": " << e.what();
        }
    }
}

// A stream that keeps what it holds at each flush, as a file would receive it.
struct FlushedText : std::stringbuf {
    std::vector<std::string> flushes;
    int sync() override {
        flushes.push_back(str());
        return 0;
    }
};

TEST(ResultsFile, LinesGatherAndGoOutAfterTheHeaderEverySecondAndAtTheEnd) {
    FlushedText text;
    std::ostream out(&text);
    double now = 10.0;
    ResultsWriter writer(out, "test", [&now] { return now; });
    writer.header(header_of_run());
    ASSERT_EQ(text.flushes.size(), 1u);
    writer.match(record(1));
    now = 10.9;
    writer.match(record(2));
    EXPECT_EQ(text.flushes.size(), 1u) << "nothing due within the second";
    now = 11.0;
    writer.match(record(3));
    ASSERT_EQ(text.flushes.size(), 2u);
    EXPECT_EQ(lines_of(text.flushes[1]).size(), 4u);
    writer.end(3);
    ASSERT_EQ(text.flushes.size(), 3u);
    EXPECT_EQ(text.flushes[2], three_matches());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The lines of a results file read on many threads say what one reader says, fault for fault,
// wherever in the file the fault lies.
TEST(ResultsReader, ManyThreadsReadWhatOneReads) {
    const fake::CommandResult played =
        fake::run_command(std::string("cd ") + VARKONIX_EXAMPLES + " && " + VARKONIX_BINARY +
                          " --batch --seed 3 --matches 700 --results - duel.cfg 2>/dev/null");
    ASSERT_EQ(played.status, 0);
    const std::string whole =
        played.output.substr(0, played.output.rfind("{\"matches\"") +
                                    std::string("{\"matches\":700,\"type\":\"end\"}\n").size());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < whole.size();) {
        const std::size_t end = whole.find('\n', at);
        lines.push_back(whole.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 702u);
    const auto join = [](const std::vector<std::string>& ls) {
        std::string text;
        for (const std::string& l : ls)
            text += l + "\n";
        return text;
    };
    std::vector<std::pair<const char*, std::string>> files;
    files.emplace_back("whole", whole);
    {
        auto ls = lines;
        ls[400] = "{broken";
        files.emplace_back("broken at 401", join(ls));
    }
    {
        auto ls = lines;
        ls[300] = std::string(70000, 'x');
        files.emplace_back("too long at 301", join(ls));
    }
    {
        auto ls = lines;
        ls.pop_back();
        files.emplace_back("no end line", join(ls));
    }
    {
        auto ls = lines;
        ls.push_back("{\"more\":1}");
        files.emplace_back("a line after the end", join(ls));
    }
    {
        auto ls = lines;
        ls.insert(ls.begin() + 600, ls[599]);
        files.emplace_back("a match twice", join(ls));
    }
    files.emplace_back("cut in a line", whole.substr(0, whole.size() / 2));
    for (const auto& [what, text] : files) {
        std::string said[2];
        std::size_t taken[2] = {0, 0};
        for (const unsigned threads : {1u, 8u}) {
            const int k = threads == 1 ? 0 : 1;
            std::istringstream in(text);
            ResultsReader reader(in, "r.jsonl");
            try {
                reader.read_header();
                reader.read_matches([&](const MatchRecord&) { ++taken[k]; }, threads);
                said[k] = "read";
            } catch (const ResultsError& e) {
                said[k] = e.what();
            }
        }
        EXPECT_EQ(said[0], said[1]) << what;
        EXPECT_EQ(taken[0], taken[1]) << what;
        EXPECT_EQ(said[0] == "read", std::string(what) == "whole") << what << ": " << said[0];
    }
}

}  // namespace
}  // namespace vx
