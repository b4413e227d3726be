#include "series/results_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <future>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "game/limits.h"
#include "platform/console.h"
#include "series/results_line_scan.h"

namespace vx {

namespace {

using nlohmann::json;

// --- Reading: every field checked, every fault reported at its line ---

class LineReader {
  public:
    LineReader(const std::string& file, std::uint64_t line) : file_(file), line_(line) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw ResultsError(file_, line_, what);
    }

    const json& field(const json& object, const char* name) const {
        if (!object.is_object()) fail("an object was expected");
        const auto it = object.find(name);
        if (it == object.end()) fail(std::string("\"") + name + "\" is missing");
        return *it;
    }

    std::uint64_t number(const json& object, const char* name,
                         std::uint64_t most = std::numeric_limits<std::uint64_t>::max()) const {
        const json& value = field(object, name);
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() > most) {
            fail(std::string("\"") + name + "\" is not a whole number from 0 to " +
                 std::to_string(most));
        }
        return value.get<std::uint64_t>();
    }

    std::string text(const json& object, const char* name) const {
        const json& value = field(object, name);
        if (!value.is_string()) fail(std::string("\"") + name + "\" is not a string");
        return value.get<std::string>();
    }

    const json& array(const json& object, const char* name) const {
        const json& value = field(object, name);
        if (!value.is_array()) fail(std::string("\"") + name + "\" is not a list");
        return value;
    }

    void expect_type(const json& object, const char* type) const {
        if (text(object, "type") != type) fail(std::string("a \"") + type + "\" line was expected");
    }

  private:
    const std::string& file_;
    std::uint64_t line_;
};

// A name as the game gives one: at most 20 characters (counted as written, before any byte that
// is not UTF-8 was replaced by a character of several bytes), and a league's "~2", "~3" ... that
// tells apart two programs of one name.
bool is_robot_name(std::string_view name) {
    const std::size_t tilde = name.rfind('~');
    if (tilde != std::string_view::npos && tilde + 1 < name.size() &&
        name.find_first_not_of("0123456789", tilde + 1) == std::string_view::npos) {
        name = name.substr(0, tilde);
    }
    const auto characters = std::count_if(name.begin(), name.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    });
    return static_cast<std::size_t>(characters) <= max_name;
}

json parse_line(const LineReader& reader, const std::string& text) {
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded()) reader.fail("not a JSON line (broken or cut short)");
    if (!value.is_object()) reader.fail("not a JSON object");
    return value;
}

// Files of another format are refused before anything else is read from them: their fields and
// their shards may mean something else.
std::uint32_t format_of(const LineReader& reader, const json& line) {
    if (!line.contains("format")) {
        reader.fail(
            "a results file of an older version, whose shard K/N held the matches that "
            "leave remainder K-1 when divided by N: play it again with this version");
    }
    const std::uint64_t format = reader.number(line, "format");
    if (format != results_format) {
        reader.fail("results format " + std::to_string(format) + "; this version reads format " +
                    std::to_string(results_format));
    }
    return results_format;
}

// One shard K of N, or the shards a merge of several of them holds, each once, in order.
void shard_of(const LineReader& reader, const json& shard, RunHeader& header) {
    header.shard.count = reader.number(shard, "count");
    if (shard.contains("indices")) {
        const json& indices = reader.array(shard, "indices");
        for (const json& index : indices) {
            if (!index.is_number_unsigned() ||
                (!header.merged.empty() && index.get<std::uint64_t>() <= header.merged.back()))
                reader.fail("\"indices\" are not shards in ascending order");
            header.merged.push_back(index.get<std::uint64_t>());
        }
        if (header.merged.size() < 2) reader.fail("\"indices\" hold fewer than two shards");
        header.shard.index = header.merged.front();
        if (header.shard.index == 0 || header.merged.back() > header.shard.count)
            reader.fail("the shards are not K/N with 1 <= K <= N");
        return;
    }
    header.shard.index = reader.number(shard, "index");
    if (header.shard.count == 0 || header.shard.index == 0 ||
        header.shard.index > header.shard.count) {
        reader.fail("the shard is not K/N with 1 <= K <= N");
    }
}

RunHeader header_of(const LineReader& reader, const json& line) {
    RunHeader header;
    if (reader.text(line, "type") == "league") {
        const json& plan = reader.field(line, "league");
        header.league =
            LeaguePlan{static_cast<int>(reader.number(plan, "field", max_robots)),
                       reader.number(plan, "melee_rounds"), reader.number(plan, "duel_rounds")};
        if (header.league->field < 2) reader.fail("a league's field is 2 to 6 robots");
        if (const auto design = plan.find("design"); design != plan.end()) {
            if (*design != "hill") reader.fail("a league's \"design\" is \"hill\" or none");
            header.league->hill = true;
        }
    } else if (reader.text(line, "type") == "compare") {
        const json& plan = reader.field(line, "compare");
        const auto flag = [&](const char* name) {
            const json& value = reader.field(plan, name);
            if (!value.is_boolean())
                reader.fail(std::string("\"") + name + "\" is not true or false");
            return value.get<bool>();
        };
        // A format's own margin is there only when it was given.
        const auto margin = [&](const char* name) -> std::optional<double> {
            if (std::string(name) != "margin" && !plan.contains(name)) return std::nullopt;
            const json& value = reader.field(plan, name);
            if (!value.is_number() || !(value.get<double>() > 0) || !(value.get<double>() < 1))
                reader.fail(std::string("\"") + name + "\" is not a share between 0 and 1");
            return value.get<double>();
        };
        header.compare = ComparePlan{static_cast<int>(reader.number(plan, "field", max_robots)),
                                     flag("melees"),
                                     flag("duels"),
                                     *margin("margin"),
                                     reader.text(plan, "old"),
                                     reader.text(plan, "new"),
                                     margin("melee_margin"),
                                     margin("duel_margin")};
        if (header.compare->field < 2) reader.fail("a comparison's field is 2 to 6 robots");
    } else {
        reader.expect_type(line, "run");
    }
    header.format = format_of(reader, line);
    header.version = reader.text(line, "version");
    const json& engine = reader.field(line, "engine");
    header.engine_version = engine.contains("version")
                                ? static_cast<std::uint32_t>(reader.number(
                                      engine, "version", std::numeric_limits<std::uint32_t>::max()))
                                : 1;
    header.fingerprint = reader.text(engine, "fingerprint");
    header.build = reader.text(engine, "build");
    header.seed = reader.number(line, "seed");
    const json& settings = reader.field(line, "settings");
    header.matches = reader.number(settings, "matches");
    header.max_ticks = static_cast<std::uint32_t>(
        reader.number(settings, "max_ticks", std::numeric_limits<std::uint32_t>::max()));
    header.lines_per_tick = static_cast<std::uint16_t>(
        reader.number(settings, "lines_per_tick", std::numeric_limits<std::uint16_t>::max()));
    header.max_missiles =
        static_cast<std::int16_t>(reader.number(settings, "max_missiles", missile_slots));
    shard_of(reader, reader.field(line, "shard"), header);
    const json& robots = reader.array(line, "robots");
    if (header.league && robots.size() < 2) reader.fail("a league has 2 robots or more");
    if (header.compare && robots.size() < 3)
        reader.fail("a comparison has OLD, NEW and an opponent or more");
    if (!header.has_fields() && (robots.size() < 2 || robots.size() > std::size_t{max_robots}))
        reader.fail("a run has 2 to 6 robots");
    for (const json& robot : robots) {
        header.robots.push_back({reader.text(robot, "name"), reader.text(robot, "program_hash")});
        if (!is_robot_name(header.robots.back().name))
            reader.fail("a robot's name is longer than " + std::to_string(max_name) +
                        " characters");
    }
    return header;
}

std::uint32_t counter(const LineReader& reader, const json& object, const char* name) {
    return static_cast<std::uint32_t>(
        reader.number(object, name, std::numeric_limits<std::uint32_t>::max()));
}

RobotResult robot_of(const LineReader& reader, const json& robot) {
    RobotResult result;
    result.armor = static_cast<std::int16_t>(reader.number(robot, "armor", 100));
    MatchStats& s = result.stats;
    s.ticks_survived = counter(reader, robot, "ticks_survived");
    s.kills = counter(reader, robot, "kills");
    const json& dealt = reader.field(robot, "damage_dealt");
    const json& taken = reader.field(robot, "damage_taken");
    for (std::size_t c = 0; c < damage_cause_count; ++c) {
        if (c < crediting_cause_count)
            s.damage_dealt[c] = counter(reader, dealt, damage_cause_names[c]);
        s.damage_taken[c] = counter(reader, taken, damage_cause_names[c]);
    }
    s.missiles_fired = counter(reader, robot, "missiles_fired");
    s.missiles_hit = counter(reader, robot, "missiles_hit");
    s.laser_shots = counter(reader, robot, "laser_shots");
    s.laser_hits = counter(reader, robot, "laser_hits");
    return result;
}

MatchRecord match_of(const LineReader& reader, const json& line, const RunHeader& header,
                     std::uint64_t expected) {
    reader.expect_type(line, "match");
    MatchRecord record;
    record.number = reader.number(line, "match");
    if (record.number != expected) {
        reader.fail("match " + std::to_string(record.number) + " where match " +
                    std::to_string(expected) + " of " + header.held_text() + " was expected");
    }
    record.ticks = counter(reader, line, "ticks");
    record.robot_count = static_cast<int>(header.robots.size());
    if (header.has_fields()) {
        const json& field = reader.array(line, "field");
        if (field.size() < 2 || field.size() > static_cast<std::size_t>(max_robots))
            reader.fail("\"field\" does not hold 2 to 6 robots");
        record.robot_count = static_cast<int>(field.size());
        for (std::size_t s = 0; s < field.size(); ++s) {
            if (!field[s].is_number_unsigned() ||
                field[s].get<std::uint64_t>() >= header.robots.size())
                reader.fail("\"field\" names a robot that is not in the pool");
            record.entrants[s + 1] = static_cast<std::int16_t>(field[s].get<std::uint64_t>());
        }
    }
    record.winner = static_cast<int>(
        reader.number(line, "winner", static_cast<std::uint64_t>(record.robot_count)));
    const json& limit = reader.field(line, "tick_limit");
    if (!limit.is_boolean()) reader.fail("\"tick_limit\" is not true or false");
    record.tick_limit = limit.get<bool>();
    const json& robots = reader.array(line, "robots");
    if (robots.size() != static_cast<std::size_t>(record.robot_count))
        reader.fail("not one entry for every robot");
    for (int r = 1; r <= record.robot_count; ++r)
        record.robots[static_cast<std::size_t>(r)] =
            robot_of(reader, robots[static_cast<std::size_t>(r - 1)]);
    return record;
}

}  // namespace

ResultsWriter::ResultsWriter(std::ostream& out, std::string name, Clock now)
    : out_(out), name_(std::move(name)), now_(std::move(now)) {
    if (now_) last_flush_ = now_();
}

void ResultsWriter::fail() const {
    const int error = errno == 0 ? EIO : errno;
    // "-" is standard output, whose failures are reported alike whatever was written there.
    if (name_ == "-") throw OutputError(error);
    throw std::system_error(error, std::generic_category(), name_);
}

void ResultsWriter::put(std::string_view line) {
    out_ << line << '\n';
    if (!out_) fail();
}

void ResultsWriter::flush() {
    out_.flush();
    if (!out_) fail();
    if (now_) last_flush_ = now_();
}

std::string header_line(const RunHeader& header) {
    json robots = json::array();
    for (const RobotEntry& robot : header.robots)
        robots.push_back({{"name", robot.name}, {"program_hash", robot.program_hash}});
    const bool league = header.league.has_value();
    json line = {{"type", league           ? "league"
                          : header.compare ? "compare"
                                           : "run"},
                 {"format", header.format},
                 {"version", header.version},
                 {"engine",
                  {{"version", header.engine_version},
                   {"fingerprint", header.fingerprint},
                   {"build", header.build}}},
                 {"seed", header.seed},
                 {"settings",
                  {{"matches", header.matches},
                   {"max_ticks", header.max_ticks},
                   {"lines_per_tick", header.lines_per_tick},
                   {"max_missiles", header.max_missiles}}},
                 {"shard", header.merged.empty()
                               ? json{{"index", header.shard.index}, {"count", header.shard.count}}
                               : json{{"indices", header.merged}, {"count", header.shard.count}}},
                 {"robots", robots}};
    if (league) {
        line["league"] = {{"field", header.league->field},
                          {"melee_rounds", header.league->melee_rounds},
                          {"duel_rounds", header.league->duel_rounds}};
        if (header.league->hill) line["league"]["design"] = "hill";
    }
    if (header.compare) {
        line["compare"] = {{"field", header.compare->field},  {"melees", header.compare->melees},
                           {"duels", header.compare->duels},  {"margin", header.compare->margin},
                           {"old", header.compare->old_file}, {"new", header.compare->new_file}};
        if (header.compare->melee_margin)
            line["compare"]["melee_margin"] = *header.compare->melee_margin;
        if (header.compare->duel_margin)
            line["compare"]["duel_margin"] = *header.compare->duel_margin;
    }
    // Names are kept as written; bytes that are not UTF-8 are replaced rather than refused.
    return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string end_line(std::uint64_t matches) {
    return json{{"type", "end"}, {"matches", matches}}.dump();
}

void ResultsWriter::header(const RunHeader& header) {
    league_ = header.has_fields();
    put(header_line(header));
    flush();  // a file that cannot be written is known before any match is played
}

void ResultsWriter::match(const MatchRecord& record) {
    line_.clear();
    append_match_line(line_, record, league_);
    match(line_);
}

void ResultsWriter::match(std::string_view line) {
    put(line);
    // Lines of long matches still reach a reader that follows the file.
    if (now_ && now_() - last_flush_ >= 1.0) flush();
}

void ResultsWriter::end(std::uint64_t matches) {
    put(end_line(matches));
    flush();
}

ResultsError::ResultsError(const std::string& file, std::uint64_t line, const std::string& what)
    : std::runtime_error(file + (line == 0 ? "" : ":" + std::to_string(line)) + ": " + what),
      file_(file),
      line_(line) {}

RunHeader parse_header_line(const std::string& text, const std::string& file, std::uint64_t line) {
    const LineReader reader(file, line);
    return header_of(reader, parse_line(reader, text));
}

MatchRecord parse_match_line(const std::string& text, const std::string& file, std::uint64_t line,
                             const RunHeader& header, std::uint64_t number) {
    const LineReader reader(file, line);
    return match_of(reader, parse_line(reader, text), header, number);
}

std::string run_difference(const RunHeader& a, const RunHeader& b) {
    if (a.version != b.version) return "the version differs";
    if (a.seed != b.seed) return "the seed differs";
    if (a.shard.count != b.shard.count) return "the number of shards differs";
    if (a.robots != b.robots) return "the robots or their programs differ";
    if (a.league != b.league) return "the league's field or rounds differ";
    if (a.compare != b.compare) return "the comparison's field, formats, margin or files differ";
    return "the settings differ";
}

ResultsReader::ResultsReader(std::istream& in, std::string name)
    : in_(in), name_(std::move(name)), buffer_(longest_results_line + 1) {}

bool ResultsReader::next_line() {
    in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    const auto got = static_cast<std::size_t>(in_.gcount());
    if (got == 0 && in_.eof()) return false;
    ++line_number_;
    if (in_.fail() && !in_.eof()) {
        throw ResultsError(name_, line_number_,
                           "longer than " + std::to_string(longest_results_line) +
                               " bytes, more than any results line");
    }
    text_.assign(buffer_.data(), in_.eof() ? got : got - 1);  // the line end is counted, not stored
    return true;
}

const RunHeader& ResultsReader::read_header() {
    if (!next_line()) throw ResultsError(name_, 1, "empty: no header line");
    header_ = header_of(LineReader(name_, line_number_),
                        parse_line(LineReader(name_, line_number_), text_));
    return header_;
}

namespace {

// One line after the header as a worker reads it; what it means for the file is decided in
// order, on the reading thread, exactly as a reader of one line after another decides it.
struct ReadLine {
    enum class Kind { match, end, beyond, fault } kind = Kind::fault;
    std::uint64_t line = 0;
    json end;  // the end line
    MatchRecord record;
    std::string text;  // its line as written here, when asked for
    std::optional<ResultsError> fault;
};

// Lines waiting to be read by a worker, from line `first` on.
struct LineBatch {
    std::uint64_t first = 0;
    std::vector<std::string> texts;
    std::optional<ResultsError> fault;  // of the line after the last, which could not be read
};

std::vector<ReadLine> read_batch(LineBatch& batch, const std::string& name, const RunHeader& header,
                                 bool lines) {
    const std::uint64_t expected = header.held_matches();
    std::vector<ReadLine> read(batch.texts.size());
    std::string scratch;
    for (std::size_t i = 0; i < batch.texts.size(); ++i) {
        ReadLine& r = read[i];
        r.line = batch.first + i;
        // A line as this program writes it is read at once; anything else the long way.
        if (const std::uint64_t index = r.line - 2;
            index < expected &&
            scan_match_line(batch.texts[i], header, header.held_match(index), r.record, scratch)) {
            r.kind = ReadLine::Kind::match;
            if (lines) r.text = std::move(batch.texts[i]);
            continue;
        }
        try {
            const LineReader reader(name, r.line);
            json line = parse_line(reader, batch.texts[i]);
            const std::uint64_t index = r.line - 2;  // the header is line 1
            if (reader.text(line, "type") == "end") {
                r.kind = ReadLine::Kind::end;
                r.end = std::move(line);
            } else if (index >= expected) {
                r.kind = ReadLine::Kind::beyond;
            } else {
                r.record = match_of(reader, line, header, header.held_match(index));
                r.kind = ReadLine::Kind::match;
                if (lines) append_match_line(r.text, r.record, header.has_fields());
            }
        } catch (const ResultsError& e) {
            r.kind = ReadLine::Kind::fault;
            r.fault = e;
        }
    }
    if (batch.fault) {
        ReadLine r;
        r.line = batch.first + batch.texts.size();
        r.fault = batch.fault;
        read.push_back(std::move(r));
    }
    return read;
}

// Lines in a batch: enough that handing one to a worker costs little beside reading it.
constexpr std::size_t batch_lines = 256;

}  // namespace

void ResultsReader::read_matches(const std::function<void(const MatchRecord&)>& on_match,
                                 unsigned threads) {
    read_match_lines(
        [&](const MatchRecord& record, std::uint64_t line, std::string&) {
            try {
                on_match(record);
            } catch (const MatchRefused& refused) {
                throw ResultsError(name_, line, refused.what());
            }
        },
        threads, false);
}

void ResultsReader::read_match_lines(const MatchLineTaker& on_match, unsigned threads, bool lines) {
    const std::uint64_t expected = header_.held_matches();
    std::uint64_t matches = 0;
    bool ended = false;
    bool more = true;
    // Takes what a batch's lines say, in order; false once the file is over.
    const auto take = [&](std::vector<ReadLine>& read) {
        for (ReadLine& r : read) {
            const LineReader reader(name_, r.line);
            if (ended) reader.fail("a line after the end line");
            if (r.kind == ReadLine::Kind::fault) throw *r.fault;
            if (r.kind == ReadLine::Kind::end) {
                // A comparison ends at its verdict, which may come before its last match.
                const bool complete = matches == expected || header_.compare;
                if (reader.number(r.end, "matches") != matches || !complete) {
                    reader.fail("the end line after " + std::to_string(matches) + " of " +
                                std::to_string(expected) + " matches");
                }
                ended = true;
                continue;
            }
            if (r.kind == ReadLine::Kind::beyond) reader.fail("more matches than the shard has");
            on_match(r.record, r.line, r.text);
            ++matches;
        }
    };
    const auto next_batch = [&] {
        LineBatch batch;
        batch.first = line_number_ + 1;
        try {
            while (batch.texts.size() < batch_lines && (more = next_line()))
                batch.texts.push_back(text_);
        } catch (const ResultsError& e) {
            batch.fault = e;
            more = false;
        }
        return batch;
    };
    // A few batches read ahead on worker threads, taken in the order of the file.
    std::deque<std::future<std::vector<ReadLine>>> ahead;
    const std::size_t most_ahead = threads > 1 ? 2 * static_cast<std::size_t>(threads) : 0;
    while (more || !ahead.empty()) {
        while (more && ahead.size() < most_ahead) {
            ahead.push_back(
                std::async(std::launch::async, [this, lines, batch = next_batch()]() mutable {
                    return read_batch(batch, name_, header_, lines);
                }));
        }
        if (ahead.empty()) {
            LineBatch batch = next_batch();
            std::vector<ReadLine> read = read_batch(batch, name_, header_, lines);
            take(read);
        } else {
            std::vector<ReadLine> read = ahead.front().get();
            ahead.pop_front();
            take(read);
        }
        if (ended && !more && ahead.empty()) return;
    }
    if (!ended) {
        throw ResultsError(name_, line_number_,
                           "cut short: the end line is missing after " + std::to_string(matches) +
                               " of " + std::to_string(expected) + " matches");
    }
}

RunHeader read_results(std::istream& in, const std::string& name,
                       const std::function<void(const MatchRecord&)>& on_match,
                       const std::function<void(const RunHeader&)>& on_header) {
    ResultsReader reader(in, name);
    const RunHeader header = reader.read_header();
    if (on_header) on_header(header);
    reader.read_matches(on_match);
    return header;
}

}  // namespace vx
