#include "lang/compiler.h"

#include <algorithm>
#include <string_view>

#include "game/game.h"
#include "lang/keywords.h"
#include "support/fatal.h"
#include "support/text.h"

namespace vx {

namespace {

// The system variables follow the robot's state, so a program may not assign them.
constexpr std::string_view reserved_letters = "SYDXH";
constexpr std::int32_t assignment_limit = 10000;  // assigned literals stay within -9999..9999

// A slot outside 1..15 is empty: the line had no such word.
std::string_view token_at(const Tokens& tokens, int c) {
    if (c < 1 || c > token_slots) return {};
    return tokens[static_cast<std::size_t>(c)];
}

// Character i (from 0) of a text; a position beyond its end holds no character at all.
char char_at(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

bool is_letter(char ch) {
    return ch >= 'A' && ch <= 'Z';
}

bool names_variable(std::string_view text) {
    return text.size() == 1 && is_letter(text[0]);
}

// A single letter is that variable's word; anything else is integer text, kept to 16 bits.
std::int16_t operand_word(std::string_view text) {
    if (names_variable(text)) return variable_word(letter_position(text[0]));
    return low_word(text_to_int(text));
}

// Compiling stops, without a message, once the tokens or the words of the line are used up.
bool line_is_full(int line, int c, int d) {
    return c >= token_slots || line < 1 || line > max_code_lines || d < 1 || d >= words_per_line;
}

// One statement being compiled into one line.
struct Compiling {
    Console& console;
    CodeLine& words;
    const Tokens& tokens;
    StatementReading* reading;

    // Reads the text from `offset` of token c as an operand for `opcode`.
    std::int16_t operand(int c, std::size_t offset, std::int16_t opcode) {
        const std::string_view token = token_at(tokens, c);
        const std::string_view text = token.substr(std::min(offset, token.size()));
        const std::int16_t word = operand_word(text);
        if (reading != nullptr) {
            reading->operands.push_back({c, offset, std::string(text), word, opcode});
        }
        return word;
    }
    void used_up_to(int c) {
        if (reading != nullptr) reading->last_token = std::min(c, token_slots);
    }
    void cut_short(int c) {
        if (reading == nullptr) return;
        reading->last_token = c - 1;
        reading->cut_short = true;
    }
};

// Writes the condition of token c at word d; returns the number of words written (1 or 2).
int compile_condition(Compiling& s, int c, int d) {
    const std::string_view t = token_at(s.tokens, c);
    if (t.empty()) fatal_error(s.console, FatalCode::duplicate_spacing);
    s.used_up_to(c);
    if (const ConditionKeyword* named = find_condition(t)) {
        s.words[d] = named->opcode;
        if (!named->has_operand) return 1;
        s.words[d + 1] = s.operand(c, named->text.size(), named->opcode);
        return 2;
    }
    for (const Comparison& comparison : comparisons) {
        if (is_letter(char_at(t, 0)) && char_at(t, 1) == comparison.sign) {
            const auto opcode = static_cast<std::int16_t>(comparison.base + letter_position(t[0]));
            s.words[d] = opcode;
            s.words[d + 1] = s.operand(c, 2, opcode);
            return 2;
        }
    }
    fatal_error(s.console, FatalCode::unknown_identifier, t);
}

// letter=value, one token: an opcode of -1..-26 and the value.
void compile_assignment(Compiling& s, int c, int d) {
    const std::string_view t = token_at(s.tokens, c);
    const char letter = char_at(t, 0);
    if (!is_letter(letter) || char_at(t, 1) != '=') {
        fatal_error(s.console, FatalCode::unknown_identifier, t);
    }
    if (reserved_letters.find(letter) != std::string_view::npos) {
        fatal_error(s.console, FatalCode::reserved_word, t.substr(0, 1));
    }
    const auto opcode = static_cast<std::int16_t>(-letter_position(letter));
    s.words[d] = opcode;
    const std::string_view value_text = t.substr(2);
    if (!names_variable(value_text)) {
        // Checked on the value as written: before it is narrowed to a word, and before text_to_int
        // lets a decimal beyond 32 bits read as 0 or hexadecimal keep its low 32 bits.
        if (written_magnitude(value_text, assignment_limit) >= assignment_limit) {
            fatal_error(s.console, FatalCode::value_out_of_range);
        }
    }
    s.used_up_to(c);
    s.words[d + 1] = s.operand(c, 2, opcode);
}

// ADD and SUBTRACT: the opcode, the destination letter's code and two operands.
void compile_arithmetic(Compiling& s, int c, int d, std::int16_t opcode) {
    // Four words that do not fit behind the conditions are dropped, as is any action that
    // finds the line full.
    if (d + 3 > words_per_line) {
        s.cut_short(c);
        return;
    }
    const std::string_view destination = token_at(s.tokens, c + 1);
    if (destination.empty()) fatal_error(s.console, FatalCode::duplicate_spacing);
    if (!is_letter(destination[0])) {
        fatal_error(s.console, FatalCode::unknown_identifier, destination);
    }
    s.words[d] = opcode;
    s.words[d + 1] = static_cast<std::int16_t>(destination[0]);
    // Operand tokens may be empty (they read 0), and so is the slot after the 15th.
    s.words[d + 2] = s.operand(c + 2, 0, opcode);
    s.words[d + 3] = s.operand(c + 3, 0, opcode);
    s.used_up_to(c + 3);
}

// Writes the action of token c at word d; nothing on the line after it is read.
void compile_action(Compiling& s, int c, int d) {
    const std::string_view t = token_at(s.tokens, c);
    const ActionKeyword* action = find_action(t);
    if (action == nullptr) {
        compile_assignment(s, c, d);
        return;
    }
    switch (action->operands) {
        case ActionOperands::none:
            s.words[d] = action->opcode;
            s.used_up_to(c);
            break;
        case ActionOperands::separate: {
            if (token_at(s.tokens, c + 1).empty()) {
                fatal_error(s.console, FatalCode::duplicate_spacing);
            }
            s.words[d] = action->opcode;
            s.words[d + 1] = s.operand(c + 1, 0, action->opcode);
            s.used_up_to(c + 1);
            break;
        }
        case ActionOperands::destination_pair:
            compile_arithmetic(s, c, d, action->opcode);
            break;
    }
}

void compile_from(Compiling& s, int line, int c, int d) {
    const std::string_view t = token_at(s.tokens, c);
    if (t.empty()) fatal_error(s.console, FatalCode::duplicate_spacing);
    if (line_is_full(line, c, d)) {
        s.cut_short(c);
        return;
    }
    if (t == "IF" || (t == "AND" && c > 1)) {
        const int written = compile_condition(s, c + 1, d);
        compile_from(s, line, c + 2, d + written);
        return;
    }
    compile_action(s, c, d);
}

}  // namespace

void compile_statement(Game& game, int r, int line, int c, int d, const Tokens& tokens,
                       StatementReading* reading) {
    const bool known_line = line >= 1 && line <= max_code_lines;
    CodeLine scratch;  // a line beyond the program's: nothing is kept of it
    CodeLine& words = known_line ? game.robot(r).code[static_cast<std::size_t>(line)] : scratch;
    Compiling s{game.console, words, tokens, reading};
    compile_from(s, line, c, d);
}

void compile_tokens(Console& console, CodeLine& words, const Tokens& tokens,
                    StatementReading* reading) {
    Compiling s{console, words, tokens, reading};
    compile_from(s, 1, 1, 1);
}

}  // namespace vx
