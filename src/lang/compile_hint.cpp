/*
 * Explains why the compiler refused a statement line and, where the mend is clear, supplies the
 * statement as it should read. explain_statement looks for causes in a fixed order: invisible
 * characters first, then tabs, and only then the words, with the fatal code choosing the
 * explanation. The word explanations split the line again and walk its IF and AND pairs as
 * compile_from does in the compiler, so a change to that grammar has to be made in both places.
 * The functions share no changing state; they work from their arguments and constant tables, and
 * the line text they quote is passed through visible().
 */
#include "lang/compile_hint.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "lang/keywords.h"
#include "support/concat.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr char tab = '\t';

// The name has to be the code point, a space and then a description, because visible() shows just
// the part before the first space.
struct NamedSequence {
    // No sequence in the table is the beginning of another, so the order of the entries does not
    // affect which one matches.
    std::string_view bytes;
    std::string_view name;
};

// UTF-8 characters that show as nothing or as a plain space.
constexpr NamedSequence invisible_sequences[] = {
    {"\xC2\xA0", "U+00A0 no-break space"},
    {"\xC2\xAD", "U+00AD soft hyphen"},
    {"\xE2\x80\x80", "U+2000 en quad"},
    {"\xE2\x80\x81", "U+2001 em quad"},
    {"\xE2\x80\x82", "U+2002 en space"},
    {"\xE2\x80\x83", "U+2003 em space"},
    {"\xE2\x80\x84", "U+2004 three-per-em space"},
    {"\xE2\x80\x85", "U+2005 four-per-em space"},
    {"\xE2\x80\x86", "U+2006 six-per-em space"},
    {"\xE2\x80\x87", "U+2007 figure space"},
    {"\xE2\x80\x88", "U+2008 punctuation space"},
    {"\xE2\x80\x89", "U+2009 thin space"},
    {"\xE2\x80\x8A", "U+200A hair space"},
    {"\xE2\x80\x8B", "U+200B zero-width space"},
    {"\xE2\x80\x8C", "U+200C zero-width non-joiner"},
    {"\xE2\x80\x8D", "U+200D zero-width joiner"},
    {"\xE2\x80\x8E", "U+200E left-to-right mark"},
    {"\xE2\x80\x8F", "U+200F right-to-left mark"},
    {"\xE2\x80\xA8", "U+2028 line separator"},
    {"\xE2\x80\xA9", "U+2029 paragraph separator"},
    {"\xE2\x80\xAF", "U+202F narrow no-break space"},
    {"\xE2\x81\x9F", "U+205F medium mathematical space"},
    {"\xE2\x81\xA0", "U+2060 word joiner"},
    {"\xE3\x80\x80", "U+3000 ideographic space"},
    {"\xEF\xBB\xBF", "U+FEFF byte-order mark"},
};

std::string byte_name(unsigned char byte) {
    // The longest result takes 21 bytes with its terminator: 18 for the text, two hex digits and
    // the zero.
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "control character %02X", byte);
    return name.data();
}

// The words of a statement as the loader splits them: upper-cased, at single spaces.
std::vector<std::string> words_of(std::string_view line) {
    // Starting with one empty word keeps back() valid and makes an empty line give one empty word.
    // Doubled spaces leave an empty word between their neighbours, so "MOVE  5" becomes "MOVE", ""
    // and "5"; the explanations depend on finding it.
    std::vector<std::string> words(1);
    for (char ch : trim(upper_case(line))) {
        if (ch == ' ') {
            words.emplace_back();
        } else {
            words.back().push_back(ch);
        }
    }
    return words;
}

// A position past the end reads as an empty word, which lets callers look ahead without checking
// the size. It also covers c - 1 at c = 0, where the unsigned index wraps to a huge value.
std::string word_at(const std::vector<std::string>& words, std::size_t i) {
    return i < words.size() ? words[i] : std::string{};
}

// Tells a line that has ended from one with a doubled space: both show an empty word at i, but
// only the second has a word with text further on.
bool nothing_after(const std::vector<std::string>& words, std::size_t i) {
    for (std::size_t k = i; k < words.size(); ++k) {
        if (!words[k].empty()) return false;
    }
    return true;
}

// Going through visible() makes a tab or a no-break space in the line appear in the message as a
// marker instead of as a blank.
std::string quoted(std::string_view text) {
    return concat({"\"", visible(text), "\""});
}

// The statement with its words joined by single spaces.
std::string single_spaced(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        // Skipping the empty words is what closes the gaps: "MOVE", "" and "5" give "MOVE 5".
        if (!w.empty()) text += (text.empty() ? "" : " ") + w;
    }
    return text;
}

Explanation two_spaces(const std::vector<std::string>& words, std::string_view after) {
    std::string text = "two spaces in a row";
    if (!after.empty()) text += " after " + quoted(after);
    return {text + ": words are separated by exactly one space", single_spaced(words)};
}

// Finds the first word the compiler needed and found empty, walking the line as it does.
Explanation explain_empty_word(const std::vector<std::string>& words) {
    std::size_t c = 0;
    std::string conditions;
    while (true) {
        const std::string t = word_at(words, c);
        if (t.empty()) {
            // The conditions used up the whole line, as in "IF ENEMY". With c at 0 the statement
            // itself is empty and there are no conditions to name.
            if (c > 0 && nothing_after(words, c)) {
                return {quoted(conditions) + " has conditions but no action after them", {}};
            }
            // For "IF ENEMY  FIRE" the walk stops at c = 2, names "ENEMY" as the word before the
            // gap and offers "IF ENEMY FIRE".
            return two_spaces(words, word_at(words, c - 1));
        }
        // AND counts as a connective only after the first word, the same rule the compiler
        // follows. Each round moves past the connective and its condition, and the walk ends
        // because positions beyond the line read as empty.
        if (t == "IF" || (t == "AND" && c > 0)) {
            const std::string condition = word_at(words, c + 1);
            if (condition.empty()) {
                if (nothing_after(words, c + 1))
                    return {quoted(t) + " needs a condition after it", {}};
                return two_spaces(words, t);
            }
            conditions += (conditions.empty() ? "" : " ") + t + " " + condition;
            c += 2;
            continue;
        }
        const ActionKeyword* action = find_action(t);
        // Only actions with a single operand in the next word are checked here; "MOVE" alone lacks
        // its number, while "MOVE  5" has it behind a second space.
        if (action != nullptr && action->operands == ActionOperands::separate &&
            word_at(words, c + 1).empty()) {
            if (nothing_after(words, c + 1)) {
                return {quoted(action->text) + " needs a number or a variable after it", {}};
            }
            return two_spaces(words, t);
        }
        return two_spaces(words, {});
    }
}

// The statement with `word` put in at position c: what the writer most likely meant.
std::string with_word_at(const std::vector<std::string>& words, std::size_t c,
                         std::string_view word, std::size_t drop) {
    std::string text;
    for (std::size_t k = 0; k < words.size(); ++k) {
        // The insertion happens while the loop stands at c, so c must be the index of an existing
        // word. The `drop` words from c on are then left out: "A", "=", "5" with "A=5" at 0 and a
        // drop of 3 gives "A=5", and an empty `word` merely deletes.
        if (k == c && !word.empty()) text += concat({text.empty() ? "" : " ", std::string(word)});
        if (k >= c && k < c + drop) continue;
        text += (text.empty() ? "" : " ") + words[k];
    }
    return trim(text);
}

// The keywords of the conditions that begin with `token` (RANGE: RANGE< and RANGE>).
std::string conditions_beginning(std::string_view token) {
    std::string found;
    for (const char sign : {'<', '>', '='}) {
        const std::string keyword = std::string(token) + sign;
        const ConditionKeyword* c = find_condition(keyword);
        // The compiler reads an operand from the rest of a token after the keyword's text, so a
        // lookup may succeed on a shorter keyword. Comparing the whole text keeps such a match out
        // of the list.
        if (c != nullptr && c->text == keyword) found += (found.empty() ? "" : " or ") + keyword;
    }
    return found;
}

// A sign written apart from its word: "A = 5" or "RANGE <500". The words from `c` on that
// belong together, as one.
std::string joined_sign(const std::vector<std::string>& words, std::size_t c) {
    // Needs a word at c + 1. A sign standing alone also takes the word after it ("A", "=", "5"),
    // whereas "<500" already carries its number and ends the join.
    std::string joined = words[c] + word_at(words, c + 1);
    const std::string& sign = words[c + 1];
    if (sign.size() == 1 && !word_at(words, c + 2).empty()) joined += words[c + 2];
    return joined;
}

// The words are upper-cased, so `token` must be upper-case as well to be found among them.
Explanation explain_unknown(const std::vector<std::string>& words, const std::string& token) {
    if (token == "AND" && word_at(words, 0) == "AND") {
        return {"a statement cannot begin with AND: the first condition comes after IF", {}};
    }
    // Goes on past occurrences of the token that have no sign behind them, since the same word may
    // stand earlier in the line in a correct place.
    for (std::size_t c = 0; c + 1 < words.size(); ++c) {
        if (words[c] != token) continue;
        const std::string next = word_at(words, c + 1);
        const bool sign_follows =
            !next.empty() && (next[0] == '=' || next[0] == '<' || next[0] == '>');
        if (sign_follows) {
            const std::string joined = joined_sign(words, c);
            // The joined text is longer than token and sign together only if a third word was
            // taken: "A=5" has 3 characters against 1 + 1, so 3 parts; "RANGE<500" has 9 against 5
            // + 4, so 2.
            const std::size_t parts = joined.size() > token.size() + next.size() ? 3 : 2;
            std::string apart = token;
            for (std::size_t k = 1; k < parts; ++k)
                apart += " " + words[c + k];
            return {quoted(apart) + " must be written as one word, " + quoted(joined),
                    with_word_at(words, c, joined, parts)};
        }
    }
    // Where the compiler met the word: after IF or AND a condition goes, elsewhere the action.
    std::size_t c = 0;
    // Steps over pairs whose condition is not the token. It stops either on the connective right
    // before the token or on the word where an action was expected.
    while (word_at(words, c) == "IF" || (c > 0 && word_at(words, c) == "AND")) {
        if (word_at(words, c + 1) != token) {
            c += 2;
            continue;
        }
        const std::string signs = conditions_beginning(token);
        if (!signs.empty()) {
            return {concat({quoted(token), " needs its sign and number in the same word: ", signs}),
                    {}};
        }
        if (find_action(token) != nullptr) {
            // IF ENEMY AND MOVE 5 meant IF ENEMY MOVE 5; IF FIRE meant FIRE on some condition.
            if (c == 0) {
                // The ENEMY condition is just an example inside the message, as the intended
                // condition cannot be known, so no fix is returned.
                return {concat({quoted(token),
                                " is an action, not a condition: IF needs a condition "
                                "after it (",
                                quoted(with_word_at(words, 0, "IF ENEMY", 1)),
                                "), and the action alone runs every time"}),
                        {}};
            }
            // Deletes the AND at c, turning "IF ENEMY AND MOVE 5" into "IF ENEMY MOVE 5".
            const std::string fixed = with_word_at(words, c, "", 1);
            return {concat({quoted(token),
                            " is an action, not a condition: the action comes after "
                            "the last condition, without ",
                            words[c], " (", quoted(fixed), ")"}),
                    fixed};
        }
        break;
    }
    if (word_at(words, c) == token && find_condition(token) != nullptr) {
        // A condition at the start lacks its IF; one after an earlier pair lacks its AND, so "IF
        // ENEMY RANGE<500 FIRE" becomes "IF ENEMY AND RANGE<500 FIRE".
        const std::string fixed = with_word_at(words, c, c == 0 ? "IF" : "AND", 0);
        return {concat({quoted(token), " is a condition: a condition follows IF or AND (",
                        quoted(fixed), ")"}),
                fixed};
    }
    return {quoted(token) + " is no action, no condition after IF or AND, and no assignment (A=5)",
            {}};
}

}  // namespace

namespace {

// A printable ASCII character (or a tab) is never invisible, and nearly every byte of a robot
// file is one: such bytes need no look at the named sequences.
bool plainly_visible(unsigned char byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == tab;
}

}  // namespace

// `at` must be less than the text's size. A length of 0 means that the byte is not the start of an
// invisible character; otherwise the length is the number of bytes to skip.
InvisibleCharacter invisible_at(std::string_view text, std::size_t at) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (plainly_visible(byte)) return {};
    const std::string_view rest = text.substr(at);
    for (const NamedSequence& s : invisible_sequences) {
        if (rest.starts_with(s.bytes)) return {std::string(s.name), s.bytes.size()};
    }
    if (byte < 0x20 || byte == 0x7F) return {byte_name(byte), 1};
    return {};
}

std::string visible(std::string_view text) {
    const bool all_plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c != tab && plainly_visible(static_cast<unsigned char>(c));
    });
    // A tab is excluded from this shortcut because it must be written out below, although
    // plainly_visible() accepts it.
    if (all_plain) return std::string(text);
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == tab) {
            shown += "<TAB>";
            ++i;
            continue;
        }
        const InvisibleCharacter invisible = invisible_at(text, i);
        if (invisible.length == 0) {
            shown.push_back(text[i++]);
            continue;
        }
        const std::string_view name = invisible.name;
        // Keeps the code point alone: "U+00A0 no-break space" is shown as <U+00A0>.
        shown += concat({"<", std::string(name.substr(0, name.find(' '))), ">"});
        i += invisible.length;
    }
    return shown;
}

// Every run of blanks that holds a tab, as one space.
std::string tabs_as_spaces(std::string_view statement) {
    std::string text;
    for (std::size_t i = 0; i < statement.size();) {
        // Blanks that reach the end of the statement give npos, which min() turns into the size.
        // On a character that is not a blank, end equals i and the run is empty.
        const std::size_t end = std::min(statement.find_first_not_of(" \t", i), statement.size());
        const std::string_view blanks = statement.substr(i, end - i);
        if (blanks.empty()) {
            text.push_back(statement[i++]);
        } else {
            // Runs made of spaces alone are copied unchanged, so this mends tabs but not doubled
            // spaces.
            text += blanks.find(tab) == std::string_view::npos ? std::string(blanks) : " ";
            i = end;
        }
    }
    return text;
}

Explanation explain_statement(std::string_view line, FatalCode code, std::string_view text) {
    const std::string statement = trim(line);
    // Stepping byte by byte cannot match inside a character, because the listed sequences all
    // start with a UTF-8 lead byte. The reported column counts bytes from 1 in the trimmed
    // statement.
    for (std::size_t i = 0; i < statement.size(); ++i) {
        const InvisibleCharacter invisible = invisible_at(statement, i);
        if (invisible.length > 0) {
            return {concat({"an invisible character, ", invisible.name, ", at column ",
                            std::to_string(i + 1), " of ", quoted(statement)}),
                    {}};
        }
    }
    // Has to come before the words are examined: they are split at spaces only, so a tab would
    // stay inside a word and make it look unknown.
    if (statement.find(tab) != std::string::npos) {
        return {concat({"a tab separates nothing: ", quoted(statement),
                        " has a tab where one space belongs"}),
                tabs_as_spaces(statement)};
    }
    const std::vector<std::string> words = words_of(statement);
    switch (code) {
        case FatalCode::duplicate_spacing:
            return explain_empty_word(words);
        case FatalCode::unknown_identifier:
            return explain_unknown(words, std::string(text));
        case FatalCode::reserved_word:
            return {quoted(text) +
                        " cannot be assigned: D, S, H, X and Y always hold the robot's heading, "
                        "speed, heat and position",
                    {}};
        case FatalCode::value_out_of_range:
            return {concat({"an assigned number must lie within -9999..9999: ", quoted(statement)}),
                    {}};
        default:
            return {fatal_message(code, text), {}};
    }
}

std::string explain_statement_error(std::string_view line, FatalCode code, std::string_view text) {
    return explain_statement(line, code, text).text;
}

}  // namespace vx
