#include "lsp/document.h"

#include <algorithm>
#include <filesystem>

#include "driver/check.h"
#include "lang/keyword_help.h"
#include "platform/text_file.h"
#include "support/concat.h"
#include "support/text.h"

namespace vx::lsp {

namespace {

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

Document::Document(std::string path, std::string_view text)
    : path_(std::move(path)), robot_(is_robot_file(path_)), lines_(split_text_lines(text, std::string::npos)) {
    if (robot_) {
        source_ = check_source(lines_);
        diagnostics_ = source_.diagnostics;
        return;
    }
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    diagnostics_ = check_configuration(lines_, {folder}).diagnostics;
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

}  // namespace vx::lsp
