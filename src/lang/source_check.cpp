#include "lang/source_check.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string_view>

#include "game/game.h"
#include "lang/compile_hint.h"
#include "lang/compiler.h"
#include "lang/keywords.h"
#include "lang/loader.h"
#include "support/concat.h"
#include "support/fatal.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr int goto_opcode = 11;
constexpr int gosub_opcode = 18;
constexpr int add_opcode = 25;
constexpr int subtract_opcode = 26;

// Where the words of a statement line start, as the loader splits them: word k (1..15) of the
// trimmed text begins `starts[k]` characters into it; a word the line does not have begins just
// after its end. Slot 16 is the text after the 15th word.
struct WordColumns {
    std::size_t lead = 0;  // spaces before the statement
    std::string text;      // upper-cased and trimmed, as the compiler reads it
    int count = 0;         // words, empty ones between two spaces included
    std::array<std::size_t, token_slots + 2> starts{};

    // The column, from 1, of character `offset` of word `token`.
    int column(int token, std::size_t offset = 0) const {
        const auto k = static_cast<std::size_t>(std::clamp(token, 1, token_slots + 1));
        return static_cast<int>(lead + starts[k] + offset + 1);
    }
    // The text from word `token` on; empty when the line has no such word.
    std::string_view from(int token) const {
        if (token > count) return {};
        return std::string_view(text).substr(starts[static_cast<std::size_t>(token)]);
    }
};

WordColumns word_columns(std::string_view raw) {
    WordColumns w;
    w.lead = std::min(raw.find_first_not_of(' '), raw.size());
    w.text = trim(upper_case(raw));
    w.starts.fill(w.text.size() + 1);
    w.starts[1] = 0;
    w.count = w.text.empty() ? 0 : 1;
    for (std::size_t i = 0; i < w.text.size() && w.count <= token_slots; ++i) {
        if (w.text[i] != ' ') continue;
        ++w.count;
        if (w.count <= token_slots + 1) w.starts[static_cast<std::size_t>(w.count)] = i + 1;
    }
    return w;
}

bool is_variable_word(std::int16_t word) {
    return word >= first_variable_word && word <= last_variable_word;
}

// The letter and sign of a variable comparison's opcode, or nothing.
std::string comparison_text(int opcode) {
    for (const Comparison& c : comparisons) {
        const int p = opcode - c.base;
        if (p >= 1 && p <= variable_count) return {static_cast<char>('A' + p - 1), c.sign};
    }
    return {};
}

// The condition or action an operand belongs to, as the game reads it with the word it got.
struct Reading {
    std::string element;  // MOVE 0, A<0, ADD A B 0
    bool condition = false;
};

Reading game_reading(const StatementReading& reading, const Tokens& tokens,
                     const ReadOperand& operand) {
    const int opcode = operand.opcode;
    const std::string value = operand_text(operand.word);
    if (opcode < 0)
        return {concat({std::string(1, static_cast<char>('A' - opcode - 1)), "=", value})};
    if (opcode == add_opcode || opcode == subtract_opcode) {
        std::string text(action_of(opcode)->text);
        const ReadOperand& first =
            *std::find_if(reading.operands.begin(), reading.operands.end(),
                          [opcode](const ReadOperand& o) { return o.opcode == opcode; });
        text += concat({" ", tokens[static_cast<std::size_t>(first.token - 1)].substr(0, 1)});
        for (const ReadOperand& o : reading.operands) {
            if (o.opcode == opcode) text += " " + operand_text(o.word);
        }
        return {text};
    }
    if (const ActionKeyword* action = action_of(opcode)) {
        return {concat({std::string(action->text), " ", value})};
    }
    if (const ConditionKeyword* condition = condition_of(opcode)) {
        return {concat({std::string(condition->text), value}), true};
    }
    return {comparison_text(opcode) + value, true};
}

// What was written where an operand goes, and whether it names that number at all.
std::string missing_what(const ReadOperand& operand, const StatementReading& reading,
                         const Tokens& tokens) {
    const int opcode = operand.opcode;
    if (opcode == add_opcode || opcode == subtract_opcode) {
        const auto first =
            std::find_if(reading.operands.begin(), reading.operands.end(),
                         [opcode](const ReadOperand& o) { return o.opcode == opcode; });
        const bool is_first = first->token == operand.token;
        return concat({"the ", is_first ? "first" : "second", " number of ",
                       std::string(action_of(opcode)->text)});
    }
    const std::string keyword =
        tokens[static_cast<std::size_t>(operand.token)].substr(0, operand.offset);
    if (opcode < 0) return concat({"the value of \"", keyword, "\""});
    return concat({"the number after \"", keyword, "\""});
}

// Integer text as written, wider than any word: the sign and the magnitude up to 32 bits.
std::int64_t written_value(std::string_view text) {
    const std::int64_t magnitude =
        written_magnitude(text, std::numeric_limits<std::int32_t>::max());
    return trim_left(text).starts_with('-') ? -magnitude : magnitude;
}

// A warning for an operand the game reads as another number than the one meant, or nothing.
std::string operand_problem(const ReadOperand& operand, const StatementReading& reading,
                            const Tokens& tokens) {
    const std::string_view text = operand.text;
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') return {};
    const Reading game = game_reading(reading, tokens, operand);
    const std::string does =
        concat({game.condition ? "the game tests " : "the game runs ", game.element});
    if (text.empty()) {
        return concat(
            {missing_what(operand, reading, tokens), " is missing and reads as 0: ", does});
    }
    if (!is_integer_text(text)) {
        std::string problem =
            concat({"\"", std::string(text), "\" is not a number and reads as 0: ", does});
        const std::string_view keyword =
            std::string_view(tokens[static_cast<std::size_t>(operand.token)])
                .substr(0, operand.offset);
        const bool sign_follows_sign =
            !keyword.empty() &&
            std::string_view("=<>").find(keyword.back()) != std::string_view::npos &&
            std::string_view("=<>").find(text[0]) != std::string_view::npos;
        if (sign_follows_sign) {
            problem += concat({" (there is no \"", std::string(1, keyword.back()),
                               std::string(1, text[0]), "\" test)"});
        }
        return problem;
    }
    const std::int64_t written = written_value(text);
    if (text_to_int(text) == 0 && written != 0) {
        return concat({std::string(text), " is too large and reads as 0: ", does});
    }
    if (written != operand.word) {
        return concat({std::string(text), " wraps to ", std::to_string(operand.word),
                       " (a number is -32768..32767): ", does});
    }
    if (is_variable_word(operand.word)) {
        return concat({std::string(text), " is how a program names variable ",
                       operand_text(operand.word), ", so it reads that variable: ", does});
    }
    return {};
}

// Words after the statement's end, which the compiler never reads.
std::string ignored_problem(const WordColumns& words, const StatementReading& reading,
                            bool has_conditions) {
    const std::string rest = trim(words.from(reading.last_token + 1));
    if (rest.empty()) return {};
    const std::string read = trim(std::string_view(words.text)
                                      .substr(0, words.starts[static_cast<std::size_t>(std::min(
                                                     reading.last_token + 1, token_slots + 1))]));
    if (reading.cut_short) {
        return concat({"\"", rest,
                       "\" is never read: a line holds at most 12 words of code and 15 words of "
                       "text, so this one has no action"});
    }
    if (rest.starts_with("IF ") || rest.starts_with("AND ")) {
        if (has_conditions) {
            return concat({"\"", rest,
                           "\" after the action is never read: conditions go before "
                           "the action"});
        }
        const std::string conditions = rest.substr(rest.find(' ') + 1);
        return concat({"\"", rest, "\" after the action is never read, so ", read,
                       " runs every time: conditions go before the action (IF ", conditions, " ",
                       read, ")"});
    }
    return concat({"\"", rest, "\" after ", read, " is never read"});
}

// A label line whose number the game reads otherwise: a line whose marker falls below the
// markers' range is run as a statement, and a number beyond 16 bits wraps. Text after the number
// is the program checks' business.
std::string label_problem(std::string_view line, std::int16_t marker, std::int16_t label) {
    const std::string_view number = line.substr(1);
    if (!is_integer_text(number)) return {};
    const std::string shown(line);
    if (marker < label_marker_offset) {
        return concat({"\"", shown,
                       "\" is run as a statement, not skipped as a label: label numbers that "
                       "work are 0..31767"});
    }
    if (written_value(number) != label) {
        return concat({"\"", shown, "\" is label ", std::to_string(label),
                       ": label numbers wrap to 16 bits"});
    }
    return {};
}

// The column of what a refused statement has wrong.
int error_column(const WordColumns& words, const Tokens& tokens, FatalCode code,
                 std::string_view text) {
    for (std::size_t i = 0; i < words.text.size(); ++i) {
        if (words.text[i] == '\t' || invisible_at(words.text, i).length > 0) {
            return static_cast<int>(words.lead + i + 1);
        }
    }
    switch (code) {
        case FatalCode::duplicate_spacing:
            for (int k = 1; k <= std::min(words.count, token_slots); ++k) {
                if (tokens[static_cast<std::size_t>(k)].empty()) return words.column(k);
            }
            return words.column(words.count + 1);
        case FatalCode::unknown_identifier:
        case FatalCode::reserved_word:
        case FatalCode::value_out_of_range:
            for (int k = 1; k <= token_slots; ++k) {
                const std::string& t = tokens[static_cast<std::size_t>(k)];
                const bool assignment = t.size() >= 2 && t[1] == '=';
                if (code == FatalCode::unknown_identifier ? t == text : assignment) {
                    return words.column(k, code == FatalCode::value_out_of_range ? 2 : 0);
                }
            }
            break;
        default:
            break;
    }
    return words.column(1);
}

class Checker {
  public:
    explicit Checker(const std::vector<std::string>& lines)
        : lines_(lines), robot_(std::make_unique<Robot>()) {}

    SourceCheck run() {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            if (compiled_ == max_code_lines) {
                error(at, 1,
                      "nothing may follow the 400th statement or label line, not even a "
                      "comment or an empty line",
                      "too-long");
                break;
            }
            line(at, lines_[i]);
        }
        robot_->line_count = compiled_;
        program_warnings();
        std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                         [](const Diagnostic& a, const Diagnostic& b) {
                             return a.line != b.line ? a.line < b.line : a.column < b.column;
                         });
        return std::move(result_);
    }

  private:
    void error(int line, int column, std::string text, std::string_view rule) {
        result_.diagnostics.push_back({line, std::move(text), rule, column, 0, Severity::error});
    }
    void warn(int line, int column, std::string text, std::string_view rule) {
        result_.diagnostics.push_back({line, std::move(text), rule, column});
    }

    void line(int at, const std::string& raw) {
        const WordColumns words = word_columns(raw);
        const SourceLine kind = classify_source_line(words.text);
        if (kind != SourceLine::statement && kind != SourceLine::label) return;
        ++compiled_;
        robot_->source.add(compiled_, at, trim(raw));
        CodeLine& code = robot_->code[static_cast<std::size_t>(compiled_)];
        if (kind == SourceLine::label) {
            code[1] = label_word(words.text);
            const auto label = static_cast<std::int16_t>(code[1] - label_marker_offset);
            result_.definitions.push_back(
                {label, at, words.column(1), static_cast<int>(words.text.size())});
            std::string problem = label_problem(words.text, code[1], label);
            if (!problem.empty()) warn(at, words.column(1), std::move(problem), "label-number");
            return;
        }
        statement(at, raw, words, code);
    }

    void statement(int at, const std::string& raw, const WordColumns& words, CodeLine& code) {
        const Tokens tokens = split_statement(words.text);
        StatementReading reading;
        try {
            compile_tokens(console_, code, tokens, &reading);
        } catch (const FatalError& failure) {
            code.words.fill(0);  // the game never runs a refused line; nor do the checks
            error(at, error_column(words, tokens, failure.code(), failure.text()),
                  explain_statement_error(raw, failure.code(), failure.text()), "syntax");
            return;
        }
        bool doubtful_operand = false;
        for (const ReadOperand& operand : reading.operands) {
            const int column = words.column(operand.token, operand.offset);
            std::string problem = operand_problem(operand, reading, tokens);
            if (!problem.empty()) {
                warn(at, column, std::move(problem), "operand");
                doubtful_operand = true;
            }
            const bool jump = operand.opcode == goto_opcode || operand.opcode == gosub_opcode;
            if (jump && !is_variable_word(operand.word)) {
                result_.uses.push_back(
                    {operand.word, at, column, static_cast<int>(operand.text.size())});
            }
        }
        if (doubtful_operand) doubtful_lines_.push_back(at);
        const bool has_conditions = tokens[1] == "IF";
        std::string ignored = ignored_problem(words, reading, has_conditions);
        if (!ignored.empty()) {
            warn(at, words.column(reading.last_token + 1), std::move(ignored), "never-read");
        }
    }

    // The checks of the compiled program, placed on the first word of their lines. A number out
    // of its statement's reach is not said again where the operand already had a warning.
    void program_warnings() {
        for (Diagnostic& d : check_program(*robot_)) {
            const bool said = std::find(doubtful_lines_.begin(), doubtful_lines_.end(), d.line) !=
                              doubtful_lines_.end();
            if (said && d.rule == "number-range") continue;
            const std::string& raw = lines_[static_cast<std::size_t>(d.line - 1)];
            d.column = static_cast<int>(std::min(raw.find_first_not_of(' '), raw.size())) + 1;
            result_.diagnostics.push_back(std::move(d));
        }
    }

    const std::vector<std::string>& lines_;
    std::unique_ptr<Robot> robot_;
    SilentConsole console_;
    int compiled_ = 0;
    std::vector<int> doubtful_lines_;
    SourceCheck result_;
};

}  // namespace

SourceCheck check_source(const std::vector<std::string>& lines) {
    return Checker(lines).run();
}

}  // namespace vx
