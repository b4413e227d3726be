#include "lsp/formatting.h"

#include <optional>

#include "game/robot.h"
#include "lang/compiler.h"
#include "lang/loader.h"
#include "platform/text_file.h"
#include "support/fatal.h"
#include "support/text.h"

namespace vx::lsp {

namespace {

std::string single_spaced(const std::string& text) {
    std::string spaced;
    for (char c : text) {
        if (c == ' ' && (spaced.empty() || spaced.back() == ' ')) continue;
        spaced.push_back(c);
    }
    return spaced;
}

// The words a statement compiles to; nothing when the game refuses it.
std::optional<CodeLine> compiled(const std::string& statement) {
    SilentConsole console;
    CodeLine code;
    try {
        compile_tokens(console, code, split_statement(upper_case(statement)));
    } catch (const FatalError&) {
        return std::nullopt;
    }
    return code;
}

std::string canonical(const std::string& line) {
    const std::string text = trim(line);
    if (classify_source_line(upper_case(text)) != SourceLine::statement) return text;
    const std::string spaced = single_spaced(text);
    if (spaced == text) return text;
    const std::optional<CodeLine> before = compiled(text);
    const std::optional<CodeLine> after = compiled(spaced);
    if (before && after && before->words == after->words) return spaced;
    return text;
}

}  // namespace

std::vector<std::string> canonical_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& line : lines)
        result.push_back(line.size() > TextFile::max_line ? line : canonical(line));
    return result;
}

}  // namespace vx::lsp
