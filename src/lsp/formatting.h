#pragma once

#include <string>
#include <vector>

namespace vx::lsp {

// The lines of a robot's program spaced as the samples are: no spaces before or after a line's
// text, and one space between the words of a statement where that compiles to the very same
// words (MOVE 5  10 becomes MOVE 5 10, but SUBTRACT A  5, which reads an empty number, stays).
// Nothing the game reads changes: a statement the game refuses keeps its inner spaces, and a
// line longer than the game reads is left as it is. Case stays as written.
std::vector<std::string> canonical_lines(const std::vector<std::string>& lines);

}  // namespace vx::lsp
