#include "lang/source_check.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "game/game.h"
#include "lang/compile_hint.h"
#include "lang/compiler.h"
#include "lang/keywords.h"
#include "lang/loader.h"
#include "lang/opcodes.h"
#include "platform/text_file.h"
#include "support/concat.h"
#include "support/fatal.h"
#include "support/text.h"

namespace vx {

namespace {

// Where the words of a statement line start, as the loader splits them: word k (1..15) of the
// trimmed text begins `starts[k]` characters into it; a word the line does not have begins just
// after its end. Slot 16 is the text after the 15th word.
struct WordColumns {
    std::size_t lead = 0;  // spaces before the statement
    std::string written;   // trimmed, in its own case
    std::string text;      // upper-cased and trimmed, as the compiler reads it
    int count = 0;         // words, empty ones between two spaces included
    std::array<std::size_t, token_slots + 2> starts{};

    // The column, from 1, of character `offset` of word `token`.
    int column(int token, std::size_t offset = 0) const {
        const auto k = static_cast<std::size_t>(std::clamp(token, 1, token_slots + 1));
        return static_cast<int>(lead + starts[k] + offset + 1);
    }
    // The length of word `token` as written (not cut to 15 characters); 0 for an empty one.
    int length(int token) const {
        const std::size_t start =
            starts[static_cast<std::size_t>(std::clamp(token, 1, token_slots + 1))];
        if (start >= text.size()) return 0;
        return static_cast<int>(std::min(text.find(' ', start), text.size()) - start);
    }
    // The columns of the statement as written, from its first word to its last.
    int width() const { return static_cast<int>(text.size()); }
    // The text from word `token` on; empty when the line has no such word.
    std::string_view from(int token) const {
        if (token > count) return {};
        return std::string_view(text).substr(starts[static_cast<std::size_t>(token)]);
    }
};

WordColumns word_columns(std::string_view raw) {
    WordColumns w;
    w.lead = std::min(raw.find_first_not_of(' '), raw.size());
    w.written = trim(raw);
    w.text = upper_case(w.written);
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
    if (opcode == op::add || opcode == op::subtract) {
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
    if (opcode == op::add || opcode == op::subtract) {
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

struct Problem {
    std::string text;
    std::string fix{};  // the statement as it should read, or empty
};

// Words after the statement's end, which the compiler never reads.
Problem ignored_problem(const WordColumns& words, const StatementReading& reading,
                        bool has_conditions) {
    const std::string rest = trim(words.from(reading.last_token + 1));
    if (rest.empty()) return {};
    const std::string read = trim(std::string_view(words.text)
                                      .substr(0, words.starts[static_cast<std::size_t>(std::min(
                                                     reading.last_token + 1, token_slots + 1))]));
    if (reading.cut_short) {
        return {concat({"\"", rest,
                        "\" is never read: a line holds at most 12 words of code and 15 words of "
                        "text, so this one has no action"})};
    }
    if (rest.starts_with("IF ") || rest.starts_with("AND ")) {
        if (has_conditions) {
            return {concat({"\"", rest,
                            "\" after the action is never read: conditions go before "
                            "the action"})};
        }
        const std::string fixed = concat({"IF ", rest.substr(rest.find(' ') + 1), " ", read});
        return {concat({"\"", rest, "\" after the action is never read, so ", read,
                        " runs every time: conditions go before the action (", fixed, ")"}),
                fixed};
    }
    return {concat({"\"", rest, "\" after ", read, " is never read"})};
}

// A keyword written with more letters than it has, which the game reads as the keyword alone
// (SHIFTT 10 is SHIFT 10, FIREFLY is FIRE): where it stands (its token) and the keyword.
struct Misspelling {
    int token;
    std::string_view keyword;
};

std::vector<Misspelling> misspellings(const Tokens& tokens, const StatementReading& reading) {
    std::vector<Misspelling> found;
    const auto token = [&](int k) -> const std::string& {
        return tokens[static_cast<std::size_t>(std::min(k, token_slots))];
    };
    int c = 1;
    for (; c + 1 <= reading.last_token && (token(c) == "IF" || (token(c) == "AND" && c > 1));
         c += 2) {
        const ConditionKeyword* condition = find_condition(token(c + 1));
        // A condition with a number reads the rest of its word as the number.
        if (condition != nullptr && !condition->has_operand &&
            token(c + 1).size() > condition->text.size()) {
            found.push_back({c + 1, condition->text});
        }
    }
    if (c > reading.last_token) return found;
    const ActionKeyword* action = find_action(token(c));
    if (action != nullptr && token(c).size() > action->text.size()) {
        found.push_back({c, action->text});
    }
    return found;
}

// The words of a statement the compiler refused, and the label that a GOTO or GOSUB among them
// names: the line as it was most likely meant, so that the checks of the whole program do not
// call that label unused. Nothing when no jump is found.
struct GuessedJump {
    Tokens tokens;
    int target;  // the token of the label in the refused statement
};

std::optional<GuessedJump> jump_of_refused(const Tokens& tokens) {
    for (int k = 1; k < token_slots; ++k) {
        const std::string& t = tokens[static_cast<std::size_t>(k)];
        const ActionKeyword* action = find_action(t);
        const std::string& target = tokens[static_cast<std::size_t>(k + 1)];
        if (action == nullptr || action->text != t || target.empty()) continue;
        if (action->opcode != op::goto_ && action->opcode != op::gosub) continue;
        // A jump that may or may not happen, as a condition in error may hold or not.
        Tokens guess;
        guess[1] = "IF";
        guess[2] = "RANDOM";
        guess[3] = t;
        guess[4] = target;
        return GuessedJump{guess, k + 1};
    }
    return std::nullopt;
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

// Where a refused statement has what is wrong: its first column and its length.
struct Place {
    int column;
    int length;
};

// A run of blanks around index `at` of the text, from `from` on: the extra spaces of a double
// space, or the blanks that hold a tab.
Place blanks_at(const WordColumns& words, std::size_t from, std::size_t at) {
    std::size_t end = at;
    while (end < words.text.size() && (words.text[end] == ' ' || words.text[end] == '\t'))
        ++end;
    return {static_cast<int>(words.lead + from + 1),
            static_cast<int>(std::max(end, at + 1) - from)};
}

// The whole statement.
Place statement_place(const WordColumns& words) {
    return {words.column(1), words.width()};
}

// From column `from` to the statement's end.
Place place_to_end(const WordColumns& words, int from) {
    return {from, words.column(1) + words.width() - from};
}

// The word in error, with the words after it when a sign stands apart (A = 5, RANGE <500).
Place word_place(const WordColumns& words, int k) {
    int last = k;
    const auto starts_with_sign = [&](int n) {
        const std::string_view w = words.from(n);
        return !w.empty() && std::string_view("=<>").find(w[0]) != std::string_view::npos;
    };
    if (k < words.count && starts_with_sign(k + 1)) {
        last = k + 1;
        if (words.length(k + 1) == 1 && k + 1 < words.count && words.length(k + 2) > 0)
            last = k + 2;
    }
    return {words.column(k), words.column(last) + words.length(last) - words.column(k)};
}

Place error_place(const WordColumns& words, const Tokens& tokens, FatalCode code,
                  std::string_view text) {
    for (std::size_t i = 0; i < words.text.size(); ++i) {
        if (words.text[i] == '\t') {
            std::size_t from = i;
            while (from > 0 && words.text[from - 1] == ' ')
                --from;
            return blanks_at(words, from, i);
        }
        const InvisibleCharacter invisible = invisible_at(words.text, i);
        if (invisible.length > 0) {
            return {static_cast<int>(words.lead + i + 1), static_cast<int>(invisible.length)};
        }
    }
    switch (code) {
        case FatalCode::duplicate_spacing:
            for (int k = 1; k <= std::min(words.count, token_slots); ++k) {
                if (!tokens[static_cast<std::size_t>(k)].empty()) continue;
                const std::size_t at = words.starts[static_cast<std::size_t>(k)];
                if (at >= words.text.size()) break;
                return blanks_at(words, at, at);
            }
            // Nothing where a word must follow: the statement as far as it goes.
            return statement_place(words);
        case FatalCode::unknown_identifier:
        case FatalCode::reserved_word:
        case FatalCode::value_out_of_range:
            for (int k = 1; k <= token_slots; ++k) {
                const std::string& t = tokens[static_cast<std::size_t>(k)];
                const bool assignment = t.size() >= 2 && t[1] == '=';
                if (code == FatalCode::unknown_identifier ? t == text : assignment) {
                    if (code == FatalCode::unknown_identifier) return word_place(words, k);
                    if (code == FatalCode::reserved_word) return {words.column(k), words.length(k)};
                    return {words.column(k, 2), words.length(k) - 2};
                }
            }
            break;
        default:
            break;
    }
    return statement_place(words);
}

// Where an operand's warning points: the number as written; for one that is missing, the word
// it belongs to (ARMOR>), or ADD or SUBTRACT with all it has.
Place operand_place(const WordColumns& words, const ReadOperand& operand,
                    const StatementReading& reading) {
    if (!operand.text.empty()) {
        return {words.column(operand.token, operand.offset), static_cast<int>(operand.text.size())};
    }
    if (operand.offset > 0) return {words.column(operand.token), words.length(operand.token)};
    const auto first =
        std::find_if(reading.operands.begin(), reading.operands.end(),
                     [&](const ReadOperand& o) { return o.opcode == operand.opcode; });
    const int keyword = first->token - 2;  // before the destination letter
    return place_to_end(words, words.column(keyword));
}

// The text of an operand's element as a program check names it: MOVE 200, ARMOR>200.
std::string checked_text(const ReadOperand& operand) {
    const std::string value = operand_text(operand.word);
    if (const ActionKeyword* action = action_of(operand.opcode)) {
        return concat({std::string(action->text), " ", value});
    }
    if (const ConditionKeyword* condition = condition_of(operand.opcode)) {
        return concat({std::string(condition->text), value});
    }
    return {};
}

class Checker {
  public:
    explicit Checker(const std::vector<std::string>& lines)
        : lines_(lines), robot_(std::make_unique<Robot>()) {}

    SourceCheck run() {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            if (compiled_ == max_code_lines) {
                error(at, {1, static_cast<int>(lines_[i].size())},
                      "nothing may follow the 400th statement or label line, not even a "
                      "comment or an empty line",
                      "too-long");
                break;
            }
            line(at, game_line(at, lines_[i]));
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
    Diagnostic& error(int line, Place place, std::string text, std::string_view rule) {
        return result_.diagnostics.emplace_back(Diagnostic{
            line, std::move(text), rule, place.column, std::max(place.length, 0), Severity::error});
    }
    Diagnostic& warn(int line, Place place, std::string text, std::string_view rule) {
        return result_.diagnostics.emplace_back(
            Diagnostic{line, std::move(text), rule, place.column, std::max(place.length, 0)});
    }

    // The line as the game reads it: cut to its first 255 characters, as said.
    std::string game_line(int at, const std::string& raw) {
        if (raw.size() <= TextFile::max_line) return raw;
        result_.diagnostics.push_back(cut_line_warning(at, raw.size()));
        return raw.substr(0, TextFile::max_line);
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
            result_.definitions.push_back({label, at, words.column(1), words.width()});
            std::string problem = label_problem(words.text, code[1], label);
            if (!problem.empty())
                warn(at, statement_place(words), std::move(problem), "label-number");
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
            refused(at, raw, words, tokens, failure, code);
            return;
        }
        for (const Misspelling& m : misspellings(tokens, reading)) {
            const std::string written(
                words.from(m.token).substr(0, static_cast<std::size_t>(words.length(m.token))));
            const std::size_t start = words.starts[static_cast<std::size_t>(m.token)];
            warn(at, {words.column(m.token), words.length(m.token)},
                 concat({"\"", visible(written), "\" reads as ", std::string(m.keyword)}),
                 "misspelling")
                .fix = concat({words.written.substr(0, start), std::string(m.keyword),
                               words.written.substr(start + written.size())});
        }
        bool doubtful_operand = false;
        for (const ReadOperand& operand : reading.operands) {
            const Place place = operand_place(words, operand, reading);
            std::string problem = operand_problem(operand, reading, tokens);
            if (!problem.empty()) {
                warn(at, place, std::move(problem), "operand");
                doubtful_operand = true;
            }
            const bool jump = operand.opcode == op::goto_ || operand.opcode == op::gosub;
            if (jump)
                note_jump(operand.word, at, place.column, static_cast<int>(operand.text.size()));
            operands_.push_back({at, place, checked_text(operand)});
        }
        if (doubtful_operand) doubtful_lines_.push_back(at);
        const bool has_conditions = tokens[1] == "IF";
        Problem ignored = ignored_problem(words, reading, has_conditions);
        if (!ignored.text.empty()) {
            warn(at, place_to_end(words, words.column(reading.last_token + 1)),
                 std::move(ignored.text), "never-read")
                .fix = std::move(ignored.fix);
        }
    }

    // A statement the game would refuse. The program checks go on as if it held the jump it
    // names, if any.
    void refused(int at, const std::string& raw, const WordColumns& words, const Tokens& tokens,
                 const FatalError& failure, CodeLine& code) {
        code.words.fill(0);  // the game never runs a refused line
        Explanation explained = explain_statement(raw, failure.code(), failure.text());
        error(at, error_place(words, tokens, failure.code(), failure.text()),
              std::move(explained.text), "syntax")
            .fix = std::move(explained.fix);
        refused_lines_.push_back(at);
        if (const std::optional<GuessedJump> jump = jump_of_refused(tokens)) {
            compile_tokens(console_, code, jump->tokens);
            note_jump(code[3], at, words.column(jump->target), words.length(jump->target));
        }
    }

    // The checks of the compiled program: a missing label on the number of the jump, a number
    // out of reach on that number, the others on the whole statement. A number out of its
    // statement's reach is not said again where the operand already had a warning, and a
    // refused line has its error alone.
    void program_warnings() {
        for (Diagnostic& d : check_program(*robot_)) {
            if (is_one_of(refused_lines_, d.line)) continue;
            if (d.rule == "number-range" && is_one_of(doubtful_lines_, d.line)) continue;
            const WordColumns words = word_columns(
                lines_[static_cast<std::size_t>(d.line - 1)].substr(0, TextFile::max_line));
            Place place = statement_place(words);
            for (const OperandPlace& o : operands_) {
                const bool named = d.rule == "missing-label" || d.rule == "number-range";
                if (named && o.line == d.line && d.text.starts_with(o.text + ":")) place = o.place;
            }
            d.column = place.column;
            d.length = place.length;
            result_.diagnostics.push_back(std::move(d));
        }
    }

    void note_jump(std::int16_t target, int at, int column, int length) {
        if (!is_variable_word(target)) {
            result_.uses.push_back({target, at, column, length});
        } else if (result_.variable_jump_line == 0) {
            result_.variable_jump_line = at;
        }
    }

    static bool is_one_of(const std::vector<int>& lines, int line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // An operand read on a line, as the program checks name it.
    struct OperandPlace {
        int line;
        Place place;
        std::string text;
    };

    const std::vector<std::string>& lines_;
    std::unique_ptr<Robot> robot_;
    SilentConsole console_;
    int compiled_ = 0;
    std::vector<int> doubtful_lines_;
    std::vector<int> refused_lines_;
    std::vector<OperandPlace> operands_;
    SourceCheck result_;
};

}  // namespace

Diagnostic cut_line_warning(int line, std::size_t length) {
    const auto limit = static_cast<int>(TextFile::max_line);
    return {line,
            concat({"this line is ", std::to_string(length),
                    " characters long and the game reads only its first ", std::to_string(limit),
                    ": the rest is never read"}),
            "long-line", limit + 1, static_cast<int>(length) - limit};
}

SourceCheck check_source(const std::vector<std::string>& lines) {
    return Checker(lines).run();
}

}  // namespace vx
