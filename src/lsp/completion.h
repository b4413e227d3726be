#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lang/source_check.h"

namespace vx::lsp {

enum class CompletionKind { keyword, condition, variable, label };

// A word to offer where the writer types: it replaces the bytes of the line from `start` to
// the place asked about.
struct Completion {
    std::string text;
    CompletionKind kind;
    std::string detail;         // the usage, such as `SHIFT n`, or where a label is
    std::string documentation;  // Markdown
    int start = 0;
};

// What may be written at byte `column` of `line` of a robot's program, as the compiler would
// read the word there: an action or IF at a statement's start or after a condition, a
// condition after IF or AND, a system variable where a number goes, a label after GOTO or
// GOSUB. Nothing inside a comment or a label line.
std::vector<Completion> complete(std::string_view line, int column,
                                 const std::vector<LabelPlace>& labels);

}  // namespace vx::lsp
