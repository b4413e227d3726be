#pragma once

#include <string>
#include <string_view>

#include "support/fatal.h"

namespace vx {

// What is really wrong with a statement line that the compiler refused with `code` (and the
// message's `text`), for standard error beside the game's own message, which names no line and
// for several mistakes points the wrong way: a condition with no action, an action without its
// number, a tab or an invisible character all read as "Duplicate spacing" or as an unknown word.
// `line` is the line as written in the file.
std::string explain_statement_error(std::string_view line, FatalCode code, std::string_view text);

// The same explanation, and the statement as it should read when the explanation names the
// mend (one space, "A=5", the action after its conditions); `fix` is empty when it names none.
struct Explanation {
    std::string text{};
    std::string fix{};
};
Explanation explain_statement(std::string_view line, FatalCode code, std::string_view text);

// A character no one sees on screen, starting at byte `at` of `text`: its name and its length in
// bytes, or an empty name. Control characters, the tab apart, count as invisible too.
struct InvisibleCharacter {
    std::string name;
    std::size_t length = 0;
};
InvisibleCharacter invisible_at(std::string_view text, std::size_t at);

// The text with every invisible character and tab written out, as <TAB> or <U+00A0>: safe to
// show on a terminal whatever a robot file holds.
std::string visible(std::string_view text);

}  // namespace vx
