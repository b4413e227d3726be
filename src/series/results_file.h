#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "series/match_line.h"
#include "series/match_record.h"

namespace vx {

// Results for scripts, as JSON Lines: a header line for the run ("type": "run", or "league"
// with the league's plan and its whole pool), one line per match in match order ("type":
// "match"; a league's also name the pool's robot in each seat and their finishing places), and
// an end line with the number of matches ("type": "end"), so that a file cut short is
// recognised. Lines gather in the stream (a LineFile writes whole lines only) and are flushed
// after the header, at least once a second when a clock is given, by flush() and at the end; a
// failed write throws std::system_error, or OutputError for standard output ("-").
class ResultsWriter {
  public:
    // Seconds on a steady clock.
    using Clock = std::function<double()>;

    // `name` says where the results go, for the report of a failed write.
    ResultsWriter(std::ostream& out, std::string name, Clock now = nullptr);
    void header(const RunHeader& header);
    void match(const MatchRecord& record);
    // A match line made by match_line.
    void match(std::string_view line);
    void end(std::uint64_t matches);
    // Sends every line written so far on its way.
    void flush();

  private:
    void put(std::string_view line);
    [[noreturn]] void fail() const;
    std::ostream& out_;
    std::string name_;
    Clock now_;
    double last_flush_ = 0.0;
    std::string line_;  // reused for every match line
    bool league_ = false;
};

// The lines of a results file, without their line end (match_line: series/match_line.h).
std::string header_line(const RunHeader& header);
std::string end_line(std::uint64_t matches);

// A results file that cannot be used, with the place of the fault (line 0: the file as a whole).
class ResultsError : public std::runtime_error {
  public:
    ResultsError(const std::string& file, std::uint64_t line, const std::string& what);
    const std::string& file() const { return file_; }
    std::uint64_t line() const { return line_; }

  private:
    std::string file_;
    std::uint64_t line_;
};

// A match that a series cannot have played (a field its seed does not give, a match after its
// verdict), thrown by whoever takes the matches of a results file: the reader reports it as a
// ResultsError at the match's file and line.
class MatchRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One line of the results file `file` read back: a header, or the line of match `number` of the
// run `header`. Throws ResultsError naming the file and the line for anything else.
RunHeader parse_header_line(const std::string& text, const std::string& file, std::uint64_t line);
MatchRecord parse_match_line(const std::string& text, const std::string& file, std::uint64_t line,
                             const RunHeader& header, std::uint64_t number);

// What sets the run of header `b` apart from that of `a` (shards aside), for a message.
std::string run_difference(const RunHeader& a, const RunHeader& b);

// Far longer than any line a results file holds (six robots' figures take about 2,000 bytes).
constexpr std::size_t longest_results_line = 1 << 16;

// A results file named `name` read in two steps, its header and then its matches, so that a
// merge can look at every shard's header before it reads any shard in full. Throws ResultsError
// naming the file and the line for a line that is not what a results file holds there (or
// longer than longest_results_line), and for a file that lacks matches of its shard or its end
// line.
class ResultsReader {
  public:
    ResultsReader(std::istream& in, std::string name);
    const std::string& name() const { return name_; }
    const RunHeader& read_header();
    // Every match, after the header, handed to `on_match` in the order of the file; a
    // MatchRefused it throws is reported at the match's line. With `threads` above 1 the lines
    // are read on that many threads besides this one, with the same results and faults.
    void read_matches(const std::function<void(const MatchRecord&)>& on_match,
                      unsigned threads = 1);
    // A match with the number of its line and, when read_match_lines is asked for `lines`, its
    // line as this program writes it (empty otherwise), which the taker may move away.
    using MatchLineTaker =
        std::function<void(const MatchRecord& record, std::uint64_t line, std::string& text)>;
    // As read_matches; a MatchRefused is the taker's to report.
    void read_match_lines(const MatchLineTaker& on_match, unsigned threads, bool lines);

  private:
    bool next_line();

    std::istream& in_;
    std::string name_;
    // Bounded, so that an endless input (a device, a stream of zeros) cannot fill memory.
    std::vector<char> buffer_;
    std::string text_;
    std::uint64_t line_number_ = 0;
    RunHeader header_;
};

// Reads a whole results file named `name`: returns its header and hands every match to
// `on_match`, after handing the header to `on_header` (which may refuse it by throwing).
RunHeader read_results(std::istream& in, const std::string& name,
                       const std::function<void(const MatchRecord&)>& on_match,
                       const std::function<void(const RunHeader&)>& on_header = {});

}  // namespace vx
