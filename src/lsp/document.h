#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/source_check.h"

namespace vx::lsp {

// A place in a document: line and column from 0, the column counted in bytes of the line.
struct Place {
    int line = 0;
    int column = 0;
};

struct Span {
    Place start;
    Place end;
};

// An open document: its text as the game reads it, and what the checks say of it.
class Document {
  public:
    // `path` is the file the document is (its folder is where a configuration's robots are
    // looked for); a robot's program when it ends in .VX in any case, a configuration otherwise.
    Document(std::string path, std::string_view text);

    bool is_robot() const { return robot_; }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
    // Where a diagnostic points: its word, or the place just after the line's end.
    Span span_of(const Diagnostic& d) const;

    // Markdown help on the word at `at`: a keyword, a system variable or a label.
    std::optional<std::string> hover(Place at) const;
    // The label line a jump at `at` goes to (the first of that number, as the game jumps), or
    // the label line at `at` itself.
    std::optional<Span> definition(Place at) const;
    // Every jump naming the label at `at` (a jump or a label line), and the label lines of that
    // number when `with_definitions`.
    std::vector<Span> references(Place at, bool with_definitions) const;
    // The label lines, with their numbers.
    std::vector<LabelPlace> labels() const;

  private:
    std::optional<std::int16_t> label_at(Place at) const;
    Span span_of(const LabelPlace& p) const;

    std::string path_;
    bool robot_ = false;
    std::vector<std::string> lines_;
    std::vector<Diagnostic> diagnostics_;
    SourceCheck source_;
};

}  // namespace vx::lsp
