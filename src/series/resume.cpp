#include "series/resume.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/console.h"
#include "platform/gzip_stream.h"
#include "series/results_file.h"

namespace vx {

namespace {

// Reads lines, bounded so that a file of no lines cannot fill memory, and tells whether each one
// ended, that is whether its newline was written.
class LineSource {
  public:
    LineSource(std::istream& in, const std::string& name) : in_(*in.rdbuf()), name_(name) {}

    // The next line without its newline; false at the end of the file.
    bool next(std::string& text) {
        text.clear();
        ended_ = false;
        for (int c = in_.sbumpc(); c != std::char_traits<char>::eof(); c = in_.sbumpc()) {
            if (c == '\n') {
                ended_ = true;
                break;
            }
            if (text.size() == longest_results_line) {
                throw ResultsError(name_, number_ + 1,
                                   "longer than " + std::to_string(longest_results_line) +
                                       " bytes, more than any results line");
            }
            text.push_back(static_cast<char>(c));
        }
        if (!ended_ && text.empty()) return false;
        ++number_;
        return true;
    }
    bool ended() const { return ended_; }
    std::uint64_t number() const { return number_; }

  private:
    std::streambuf& in_;
    const std::string& name_;
    std::uint64_t number_ = 0;
    bool ended_ = false;
};

// Why the header line `text` is not that of the run `header`.
std::string other_run(const std::string& text, const std::string& name, const RunHeader& header) {
    const RunHeader theirs = parse_header_line(text, name, 1);
    if (theirs.seed != header.seed) {
        return "the seed differs: it holds the run of --seed " + std::to_string(theirs.seed);
    }
    if (theirs.engine_version != header.engine_version) {
        return "it was played by engine version " + std::to_string(theirs.engine_version) +
               ", and this program's is version " + std::to_string(header.engine_version) +
               ", which plays other matches from the same seed";
    }
    if (theirs.fingerprint != header.fingerprint) {
        return "it was played by an engine that computes otherwise (fingerprint " +
               theirs.fingerprint + ", " + theirs.build + ")";
    }
    if (!header.same_run(theirs)) return run_difference(header, theirs);
    if (theirs.shard != header.shard || theirs.merged != header.merged)
        return "it holds " + theirs.held_text();
    return "its header is not written as this run writes it";
}

}  // namespace

KeptResults read_kept_results(std::istream& in, const std::string& name, const RunHeader& header,
                              const std::function<void(const MatchRecord&)>& on_match) {
    const std::string expected = header_line(header);
    LineSource lines(in, name);
    std::string text;
    KeptResults kept;
    if (!lines.next(text)) return kept;
    if (!lines.ended()) {
        if (expected.starts_with(text)) return kept;
        throw ResultsError(name, 1, "not the header line of this run, nor the start of it");
    }
    if (text != expected) {
        throw ResultsError(name, 1,
                           "the results of another run (" + other_run(text, name, header) + ")");
    }
    kept.bytes = text.size() + 1;
    const std::uint64_t total = header.shard.size(header.matches);
    while (lines.next(text) && lines.ended()) {
        // A comparison ends at its verdict, which may come before its last match.
        if (kept.matches == total || (header.compare && text == end_line(kept.matches))) {
            if (text != end_line(kept.matches)) {
                throw ResultsError(name, lines.number(), "more matches than the shard has");
            }
            if (lines.next(text)) {
                throw ResultsError(name, lines.number(), "a line after the end line");
            }
            break;
        }
        const MatchRecord record =
            parse_match_line(text, name, lines.number(), header,
                             header.shard.first() + kept.matches * header.shard.count);
        // Kept lines stay as they are: they must be those the run writes.
        if (match_line(record, header.has_fields()) != text) {
            throw ResultsError(name, lines.number(), "not written as this run writes its lines");
        }
        try {
            on_match(record);
        } catch (const MatchRefused& refused) {
            throw ResultsError(name, lines.number(), refused.what());
        }
        ++kept.matches;
        kept.bytes += text.size() + 1;
    }
    return kept;
}

std::optional<KeptResults> kept_results(const std::string& file, const RunHeader& header,
                                        const std::function<void(const MatchRecord&)>& on_match,
                                        std::ostream& errors) {
    struct stat status;
    if (stat(file.c_str(), &status) != 0) {
        // Nothing was written yet: the run starts afresh.
        if (errno == ENOENT) return KeptResults{};
        errors << "varkonix: cannot read " << caret_form(file) << ": " << std::strerror(errno)
               << '\n';
        return std::nullopt;
    }
    // Checked before it is opened: opening a FIFO would wait for a writer.
    if (!S_ISREG(status.st_mode)) {
        errors << "varkonix: cannot go on with " << caret_form(file) << ": not a regular file\n";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors << "varkonix: cannot go on with " << caret_form(file) << ": " << std::strerror(errno)
               << '\n';
        return std::nullopt;
    }
    try {
        // A compressed file is read as its text; a killed writer leaves it without its trailer,
        // which ends what it keeps as a torn line does.
        MaybeGzipReader text(in);
        return read_kept_results(text.stream(), file, header, on_match);
    } catch (const ResultsError& e) {
        errors << "varkonix: " << caret_form(e.what()) << "; --resume leaves the file as it is\n";
        return std::nullopt;
    }
}

}  // namespace vx
