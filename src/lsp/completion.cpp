#include "lsp/completion.h"

#include <algorithm>

#include "lang/keyword_help.h"
#include "lang/keywords.h"
#include "lang/opcodes.h"
#include "support/concat.h"
#include "support/text.h"

namespace vx::lsp {

namespace {

constexpr std::string_view system_variables[] = {"D", "S", "H", "X", "Y"};

Completion keyword_item(std::string_view keyword, CompletionKind kind, int start) {
    Completion item{std::string(keyword), kind, {}, {}, start};
    const KeywordHelp* help = help_for_word(keyword, kind == CompletionKind::condition);
    if (help != nullptr) {
        item.detail = std::string(help->usage);
        item.documentation = concat({help->usage, "\n\n", help->text});
    }
    return item;
}

// The words of the statement before the one being typed, upper-cased, as the loader splits
// them.
std::vector<std::string> words_before(std::string_view line, std::size_t start) {
    std::vector<std::string> words;
    const std::string text = trim_left(upper_case(line.substr(0, start)));
    std::size_t from = 0;
    for (std::size_t space; (space = text.find(' ', from)) != std::string::npos; from = space + 1)
        words.push_back(text.substr(from, space - from));
    return words;
}

void add_actions(std::vector<Completion>& items, int start, bool after_condition) {
    items.push_back(keyword_item("IF", CompletionKind::keyword, start));
    if (after_condition) items.push_back(keyword_item("AND", CompletionKind::keyword, start));
    for (int opcode = op::first_action; opcode <= op::last_action; ++opcode)
        items.push_back(keyword_item(action_of(opcode)->text, CompletionKind::keyword, start));
}

void add_conditions(std::vector<Completion>& items, int start) {
    for (int opcode = op::first_named_condition; opcode <= op::last_named_condition; ++opcode)
        items.push_back(keyword_item(condition_of(opcode)->text, CompletionKind::condition, start));
}

void add_variables(std::vector<Completion>& items, int start) {
    for (std::string_view v : system_variables)
        items.push_back(keyword_item(v, CompletionKind::variable, start));
}

void add_labels(std::vector<Completion>& items, int start, const std::vector<LabelPlace>& labels) {
    std::vector<std::int16_t> seen;
    for (const LabelPlace& p : labels) {
        if (std::find(seen.begin(), seen.end(), p.label) != seen.end()) continue;
        seen.push_back(p.label);
        items.push_back({std::to_string(p.label),
                         CompletionKind::label,
                         concat({"label on line ", std::to_string(p.line)}),
                         {},
                         start});
    }
}

// The words in the case the writer types them: in lower case when what is typed so far is, as
// the language reads any case and some clients match what is offered against what is typed
// letter for letter.
void in_typed_case(std::vector<Completion>& items, std::string_view typed) {
    const bool lower =
        std::any_of(typed.begin(), typed.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
        std::none_of(typed.begin(), typed.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!lower) return;
    for (Completion& item : items) {
        for (char& c : item.text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

// The words that may stand at byte `at` of the line, before their case is chosen.
std::vector<Completion> offered(std::string_view line, std::size_t at,
                                const std::vector<LabelPlace>& labels) {
    std::vector<Completion> items;
    const std::string statement = trim(line);
    if (statement.starts_with(';') || statement.starts_with('-') || statement.starts_with(':')) {
        return items;
    }
    const std::size_t space = line.substr(0, at).rfind(' ');
    const std::size_t start = space == std::string_view::npos ? 0 : space + 1;
    const int from = static_cast<int>(start);
    const std::vector<std::string> words = words_before(line, start);
    const auto word = [&](std::size_t k) { return k < words.size() ? words[k] : std::string{}; };
    // Walk the conditions as the compiler does, up to the word being typed.
    std::size_t c = 0;
    while (c < words.size() && (word(c) == "IF" || (word(c) == "AND" && c > 0))) {
        if (c + 1 == words.size()) {
            add_conditions(items, from);
            return items;
        }
        c += 2;
    }
    if (c == words.size()) {
        add_actions(items, from, c > 0);
        return items;
    }
    const ActionKeyword* action = find_action(word(c));
    if (action == nullptr) return items;
    const std::size_t operand = words.size() - c;  // 1 for the word after the action
    if (action->operands == ActionOperands::separate && operand == 1) {
        if (action->text == "GOTO" || action->text == "GOSUB") add_labels(items, from, labels);
        add_variables(items, from);
    } else if (action->operands == ActionOperands::destination_pair &&
               (operand == 2 || operand == 3)) {
        add_variables(items, from);
    }
    return items;
}

}  // namespace

std::vector<Completion> complete(std::string_view line, int column,
                                 const std::vector<LabelPlace>& labels) {
    const auto at = std::min(static_cast<std::size_t>(std::max(column, 0)), line.size());
    std::vector<Completion> items = offered(line, at, labels);
    if (items.empty()) return items;
    const auto start = static_cast<std::size_t>(items.front().start);
    in_typed_case(items, line.substr(start, at - start));
    return items;
}

}  // namespace vx::lsp
