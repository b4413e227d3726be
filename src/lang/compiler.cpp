#include "lang/compiler.h"

#include <string_view>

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

// Writes the condition `t` at word d; returns the number of words written (1 or 2).
int compile_condition(Console& console, CodeLine& words, int d, std::string_view t) {
    if (t.empty()) fatal_error(console, FatalCode::duplicate_spacing);
    if (const ConditionKeyword* named = find_condition(t)) {
        words[d] = named->opcode;
        if (!named->has_operand) return 1;
        words[d + 1] = operand_word(t.substr(named->text.size()));
        return 2;
    }
    for (const Comparison& comparison : comparisons) {
        if (is_letter(char_at(t, 0)) && char_at(t, 1) == comparison.sign) {
            words[d] = static_cast<std::int16_t>(comparison.base + letter_position(t[0]));
            words[d + 1] = operand_word(t.substr(2));
            return 2;
        }
    }
    fatal_error(console, FatalCode::unknown_identifier, t);
}

// letter=value, one token: an opcode of -1..-26 and the value.
void compile_assignment(Console& console, CodeLine& words, int d, std::string_view t) {
    const char letter = char_at(t, 0);
    if (!is_letter(letter) || char_at(t, 1) != '=') {
        fatal_error(console, FatalCode::unknown_identifier, t);
    }
    if (reserved_letters.find(letter) != std::string_view::npos) {
        fatal_error(console, FatalCode::reserved_word, t.substr(0, 1));
    }
    words[d] = static_cast<std::int16_t>(-letter_position(letter));
    const std::string_view value_text = t.substr(2);
    if (!names_variable(value_text)) {
        // Checked on the value as written: before it is narrowed to a word, and before text_to_int
        // lets a decimal beyond 32 bits read as 0 or hexadecimal keep its low 32 bits.
        if (written_magnitude(value_text, assignment_limit) >= assignment_limit) {
            fatal_error(console, FatalCode::value_out_of_range);
        }
    }
    words[d + 1] = operand_word(value_text);
}

// ADD and SUBTRACT: the opcode, the destination letter's code and two operands.
void compile_arithmetic(Console& console, CodeLine& words, int c, int d, const Tokens& tokens,
                        std::int16_t opcode) {
    // Four words that do not fit behind the conditions are dropped, as is any action that
    // finds the line full.
    if (d + 3 > words_per_line) return;
    const std::string_view destination = token_at(tokens, c + 1);
    if (destination.empty()) fatal_error(console, FatalCode::duplicate_spacing);
    if (!is_letter(destination[0])) {
        fatal_error(console, FatalCode::unknown_identifier, destination);
    }
    words[d] = opcode;
    words[d + 1] = static_cast<std::int16_t>(destination[0]);
    // Operand tokens may be empty (they read 0), and so is the slot after the 15th.
    words[d + 2] = operand_word(token_at(tokens, c + 2));
    words[d + 3] = operand_word(token_at(tokens, c + 3));
}

// Writes the action of token c at word d; nothing on the line after it is read.
void compile_action(Console& console, CodeLine& words, int c, int d, const Tokens& tokens) {
    const std::string_view t = token_at(tokens, c);
    const ActionKeyword* action = find_action(t);
    if (action == nullptr) {
        compile_assignment(console, words, d, t);
        return;
    }
    switch (action->operands) {
        case ActionOperands::none:
            words[d] = action->opcode;
            break;
        case ActionOperands::separate: {
            const std::string_view operand = token_at(tokens, c + 1);
            if (operand.empty()) fatal_error(console, FatalCode::duplicate_spacing);
            words[d] = action->opcode;
            words[d + 1] = operand_word(operand);
            break;
        }
        case ActionOperands::destination_pair:
            compile_arithmetic(console, words, c, d, tokens, action->opcode);
            break;
    }
}

}  // namespace

void compile_statement(Game& game, int r, int line, int c, int d, const Tokens& tokens) {
    const std::string_view t = token_at(tokens, c);
    if (t.empty()) fatal_error(game.console, FatalCode::duplicate_spacing);
    if (line_is_full(line, c, d)) return;
    CodeLine& words = game.robot(r).code[static_cast<std::size_t>(line)];
    if (t == "IF" || (t == "AND" && c > 1)) {
        const int written = compile_condition(game.console, words, d, token_at(tokens, c + 1));
        compile_statement(game, r, line, c + 2, d + written, tokens);
        return;
    }
    compile_action(game.console, words, c, d, tokens);
}

}  // namespace vx
