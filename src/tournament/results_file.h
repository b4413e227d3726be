#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "tournament/match_record.h"

namespace vx {

// Results for scripts, as JSON Lines: a header line for the run ("type": "run", or "league"
// with the league's plan and its whole pool), one line per match in match order ("type":
// "match"; a league's also name the pool's robot in each seat and their finishing places), and
// an end line with the number of matches
// ("type": "end"), so that a file cut short is recognised. Each line is flushed when written
// (on a LineFile, in one write call); a failed write throws std::system_error, or OutputError
// for standard output ("-").
class ResultsWriter {
  public:
    // `name` says where the results go, for the report of a failed write.
    ResultsWriter(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}
    void header(const RunHeader& header);
    void match(const MatchRecord& record);
    // A match line made by match_line.
    void match(const std::string& line);
    void end(std::uint64_t matches);

  private:
    void put(const std::string& line);
    std::ostream& out_;
    std::string name_;
    bool league_ = false;
};

// The lines of a results file, without their line end.
std::string header_line(const RunHeader& header);
// A league's match line also names the pool's robot in each seat and their finishing places.
std::string match_line(const MatchRecord& record, bool league = false);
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

// One line of the results file `file` read back: a header, or the line of match `number` of the
// run `header`. Throws ResultsError naming the file and the line for anything else.
RunHeader parse_header_line(const std::string& text, const std::string& file, std::uint64_t line);
MatchRecord parse_match_line(const std::string& text, const std::string& file, std::uint64_t line,
                             const RunHeader& header, std::uint64_t number);

// What sets the run of header `b` apart from that of `a` (shards aside), for a message.
std::string run_difference(const RunHeader& a, const RunHeader& b);

// Far longer than any line a results file holds (six robots' figures take about 2,000 bytes).
constexpr std::size_t longest_results_line = 1 << 16;

// Reads a whole results file named `name`: returns its header and hands every match to
// `on_match`. Throws ResultsError for a line that is not what a results file holds there (or
// longer than longest_results_line), and for a file that lacks matches of its shard or its end
// line.
RunHeader read_results(std::istream& in, const std::string& name,
                       const std::function<void(const MatchRecord&)>& on_match);

}  // namespace vx
