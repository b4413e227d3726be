#include "lsp/document.h"

#include <algorithm>

#include "driver/check.h"
#include "game/limits.h"
#include "lang/keyword_help.h"
#include "lsp/formatting.h"
#include "platform/text_file.h"
#include "support/concat.h"
#include "support/text.h"

namespace vx::lsp {

namespace {

// The highest label whose line the game skips as a label: its marker, the number plus 1000,
// is kept in 16 bits.
constexpr int max_label_number = 32767 - label_marker_offset;

bool contains(const LabelPlace& p, Place at) {
    return p.line == at.line + 1 && at.column >= p.column - 1 &&
           at.column < p.column - 1 + p.length;
}

// The word around a column of a line, and its start, as the loader splits words: at spaces.
struct Word {
    std::string text;
    std::size_t start = 0;
    int index = 0;  // among the line's words, from 1
};

std::optional<Word> word_at(std::string_view line, std::size_t column) {
    if (column >= line.size() || line[column] == ' ') return std::nullopt;
    std::size_t start = column;
    while (start > 0 && line[start - 1] != ' ')
        --start;
    std::size_t end = column;
    while (end < line.size() && line[end] != ' ')
        ++end;
    // Words are counted from the first character of the statement on, one per space.
    const std::size_t lead = line.find_first_not_of(' ');
    const int index =
        1 + static_cast<int>(std::count(line.begin() + static_cast<long>(lead),
                                        line.begin() + static_cast<long>(start), ' '));
    return Word{upper_case(line.substr(start, end - start)), start, index};
}

std::string help_text(const KeywordHelp& help) {
    return concat({help.usage, "\n\n", help.text});
}

}  // namespace

Document::Document(Kind kind, std::string folder, std::string_view text)
    : robot_(kind == Kind::robot), lines_(split_text_lines(text, std::string::npos)) {
    if (robot_) {
        source_ = check_source(lines_);
        diagnostics_ = source_.diagnostics;
        return;
    }
    const std::vector<std::string> folders =
        folder.empty() ? std::vector<std::string>{} : std::vector<std::string>{std::move(folder)};
    diagnostics_ = check_configuration(lines_, folders).diagnostics;
}

Span Document::span_of(const Diagnostic& d) const {
    const int line = std::max(d.line, 1) - 1;
    const std::string_view text = line < static_cast<int>(lines_.size())
                                      ? std::string_view(lines_[static_cast<std::size_t>(line)])
                                      : std::string_view{};
    const auto size = static_cast<int>(text.size());
    const int start = std::min(std::max(d.column, 1) - 1, size);
    int end = start;
    if (d.length > 0) {
        end = std::min(start + d.length, size);
    } else {
        while (end < size && text[static_cast<std::size_t>(end)] != ' ')
            ++end;
    }
    return {{line, start}, {line, end}};
}

Span Document::span_of(const LabelPlace& p) const {
    return {{p.line - 1, p.column - 1}, {p.line - 1, p.column - 1 + p.length}};
}

std::optional<std::int16_t> Document::label_at(Place at) const {
    for (const LabelPlace& p : source_.uses) {
        if (contains(p, at)) return p.label;
    }
    for (const LabelPlace& p : source_.definitions) {
        if (contains(p, at)) return p.label;
    }
    return std::nullopt;
}

std::optional<std::string> Document::hover(Place at) const {
    if (!robot_ || at.line < 0 || at.line >= static_cast<int>(lines_.size())) return std::nullopt;
    if (const std::optional<std::int16_t> label = label_at(at)) {
        const auto first = std::find_if(source_.definitions.begin(), source_.definitions.end(),
                                        [&](const LabelPlace& p) { return p.label == *label; });
        const auto jumps = std::count_if(source_.uses.begin(), source_.uses.end(),
                                         [&](const LabelPlace& p) { return p.label == *label; });
        const std::string where = first == source_.definitions.end()
                                      ? "no line defines it"
                                      : "on line " + std::to_string(first->line);
        return concat({"label ", std::to_string(*label), ": ", where, "; ", std::to_string(jumps),
                       jumps == 1 ? " jump names it" : " jumps name it"});
    }
    const std::string& line = lines_[static_cast<std::size_t>(at.line)];
    const std::string statement = trim(upper_case(line));
    if (statement.starts_with(';') || statement.starts_with('-')) return std::nullopt;
    const std::optional<Word> word =
        word_at(line, static_cast<std::size_t>(std::max(at.column, 0)));
    if (!word) return std::nullopt;
    // The compiler reads a condition after IF, and after AND but at the start.
    std::optional<Word> before;
    if (word->start >= 2) before = word_at(line, word->start - 2);
    const bool condition =
        before && (before->text == "IF" || (before->text == "AND" && before->index > 1));
    const KeywordHelp* help = help_for_word(word->text, condition);
    if (help == nullptr) return std::nullopt;
    // A misspelt keyword gets the help of the keyword it reads as, and says so first.
    for (const Diagnostic& d : diagnostics_) {
        const bool here = d.line == at.line + 1 && d.column == static_cast<int>(word->start) + 1;
        if (here && d.rule == "misspelling") return concat({d.text, "\n\n", help_text(*help)});
    }
    return help_text(*help);
}

std::optional<Span> Document::definition(Place at) const {
    const std::optional<std::int16_t> label = label_at(at);
    if (!label) return std::nullopt;
    for (const LabelPlace& p : source_.definitions) {
        if (p.label == *label) return span_of(p);
    }
    return std::nullopt;
}

std::vector<Span> Document::references(Place at, bool with_definitions) const {
    std::vector<Span> found;
    const std::optional<std::int16_t> label = label_at(at);
    if (!label) return found;
    if (with_definitions) {
        for (const LabelPlace& p : source_.definitions) {
            if (p.label == *label) found.push_back(span_of(p));
        }
    }
    for (const LabelPlace& p : source_.uses) {
        if (p.label == *label) found.push_back(span_of(p));
    }
    return found;
}

std::vector<LabelPlace> Document::labels() const {
    return source_.definitions;
}

Span Document::line_span(int line) const {
    const auto& text = lines_[static_cast<std::size_t>(line)];
    return {{line, 0}, {line, static_cast<int>(text.size())}};
}

std::vector<Completion> Document::completions(Place at) const {
    if (!robot_ || at.line < 0 || at.line >= static_cast<int>(lines_.size())) return {};
    return complete(lines_[static_cast<std::size_t>(at.line)], at.column, source_.definitions);
}

std::vector<Fix> Document::fixes(int first, int last) const {
    std::vector<Fix> found;
    for (const Diagnostic& d : diagnostics_) {
        const int line = d.line - 1;
        if (d.fix.empty() || line < first || line > last) continue;
        if (line >= static_cast<int>(lines_.size())) continue;
        // The fix is the statement as it should read: it replaces the statement as written. On a
        // line longer than the game reads it would bring the rest of the line into reach.
        const std::string& text = lines_[static_cast<std::size_t>(line)];
        if (text.size() > TextFile::max_line) continue;
        const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
        const std::size_t end = std::max(text.find_last_not_of(' ') + 1, start);
        found.push_back(
            {&d,
             concat({"Change to \"", d.fix, "\""}),
             {{{line, static_cast<int>(start)}, {line, static_cast<int>(end)}}, d.fix}});
    }
    return found;
}

std::vector<Edit> Document::formatting() const {
    std::vector<Edit> edits;
    if (!robot_) return edits;  // a configuration's option lines are read with their spaces
    const std::vector<std::string> canonical = canonical_lines(lines_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (canonical[i] != lines_[i])
            edits.push_back({line_span(static_cast<int>(i)), canonical[i]});
    }
    return edits;
}

std::optional<Span> Document::rename_target(Place at) const {
    if (!robot_) return std::nullopt;
    for (const LabelPlace& p : source_.uses) {
        if (contains(p, at)) return span_of(p);
    }
    for (const LabelPlace& p : source_.definitions) {
        // The number after the colon.
        if (contains(p, at))
            return Span{{p.line - 1, p.column}, {p.line - 1, p.column - 1 + p.length}};
    }
    return std::nullopt;
}

Document::Renaming Document::rename(Place at, const std::string& name) const {
    const std::optional<std::int16_t> label = robot_ ? label_at(at) : std::nullopt;
    if (!label) return {{}, "no label here"};
    const bool digits =
        !name.empty() && name.size() <= 5 &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(name) > max_label_number) {
        return {{},
                concat({"\"", name, "\" is no label number that works: they are 0..",
                        std::to_string(max_label_number)})};
    }
    const auto renamed = static_cast<std::int16_t>(std::stoi(name));
    for (const LabelPlace& p : source_.definitions) {
        if (p.label == renamed && renamed != *label) {
            return {{}, concat({"label ", name, " is already on line ", std::to_string(p.line)})};
        }
    }
    for (const LabelPlace& p : source_.definitions) {
        // :10 LOOP is label 0 to the game: a new number would not make it another label.
        const std::string& line = lines_[static_cast<std::size_t>(p.line - 1)];
        const std::string_view number = std::string_view(line).substr(
            static_cast<std::size_t>(p.column), static_cast<std::size_t>(p.length - 1));
        if (p.label == *label && !is_integer_text(number)) {
            return {{},
                    concat({"line ", std::to_string(p.line),
                            " has text after its label's number, and the game "
                            "reads it as label 0: write the number alone first"})};
        }
    }
    if (source_.variable_jump_line > 0) {
        return {{},
                concat({"line ", std::to_string(source_.variable_jump_line),
                        " jumps to a label held in a variable, which the new number would not "
                        "follow: renumber by hand"})};
    }
    Renaming r;
    for (const LabelPlace& p : source_.definitions) {
        if (p.label == *label) r.edits.push_back({span_of(p), ":" + name});
    }
    for (const LabelPlace& p : source_.uses) {
        if (p.label == *label) r.edits.push_back({span_of(p), name});
    }
    return r;
}

std::vector<Block> Document::blocks() const {
    std::vector<Block> found;
    const std::vector<LabelPlace>& labels = source_.definitions;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int first = labels[i].line - 1;
        int last =
            i + 1 < labels.size() ? labels[i + 1].line - 2 : static_cast<int>(lines_.size()) - 1;
        while (last > first && trim(lines_[static_cast<std::size_t>(last)]).empty())
            --last;
        found.push_back({labels[i], {{first, 0}, line_span(last).end}});
    }
    return found;
}

std::vector<Fold> Document::folds() const {
    std::vector<Fold> found;
    if (!robot_) return found;
    for (const Block& b : blocks()) {
        if (b.span.end.line > b.span.start.line)
            found.push_back({b.span.start.line, b.span.end.line, false});
    }
    const auto comment = [&](std::size_t i) { return trim(lines_[i]).starts_with(';'); };
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!comment(i)) continue;
        std::size_t end = i;
        while (end + 1 < lines_.size() && comment(end + 1))
            ++end;
        if (end > i) found.push_back({static_cast<int>(i), static_cast<int>(end), true});
        i = end;
    }
    return found;
}

}  // namespace vx::lsp
