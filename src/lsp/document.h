#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/source_check.h"
#include "lsp/completion.h"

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

// A change of the text: `span` becomes `text`.
struct Edit {
    Span span;
    std::string text;
};

// A diagnostic's mend, as a quick fix offers it.
struct Fix {
    const Diagnostic* diagnostic;
    std::string title;
    Edit edit;
};

// A label line and the lines up to the next label line: what a jump to it runs first.
struct Block {
    LabelPlace label;
    Span span;
};

// Lines an editor may fold: a label's block or a run of comments.
struct Fold {
    int first = 0;  // lines from 0
    int last = 0;
    bool comment = false;
};

enum class Kind { robot, configuration };

// An open document: its text as the game reads it, and what the checks say of it.
class Document {
  public:
    // `folder` is where a configuration's robots are looked for: empty for a document that is
    // no file (an unsaved one, or a version in a diff), whose robots are not looked for.
    Document(Kind kind, std::string folder, std::string_view text);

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

    // What may be written at `at`.
    std::vector<Completion> completions(Place at) const;
    // The mends of the diagnostics on lines `first`..`last` whose messages name one.
    std::vector<Fix> fixes(int first, int last) const;
    // The lines that change when the program is spaced as the samples are.
    std::vector<Edit> formatting() const;
    // Where the label at `at` is written (its number), when there is one to rename.
    std::optional<Span> rename_target(Place at) const;
    // The edits that renumber the label at `at` and every jump naming it to `name`; an error
    // message instead when `name` is no label number that works, is taken, or a jump names a
    // variable (which may hold the label).
    struct Renaming {
        std::vector<Edit> edits;
        std::string refusal;
    };
    Renaming rename(Place at, const std::string& name) const;
    // Each label's block, in order.
    std::vector<Block> blocks() const;
    std::vector<Fold> folds() const;

  private:
    std::optional<std::int16_t> label_at(Place at) const;
    Span span_of(const LabelPlace& p) const;
    Span line_span(int line) const;

    bool robot_ = false;
    std::vector<std::string> lines_;
    std::vector<Diagnostic> diagnostics_;
    SourceCheck source_;
};

}  // namespace vx::lsp
