/*
 * Appends each line's text to one shared string and records its place in a table indexed by
 * compiled line; both lookups go through span(), which answers null for a number outside
 * 1..max_lines.
 */
#include "game/program_source.h"

namespace vx {

void ProgramSource::clear() {
    texts_.clear();
    spans_.fill(Span{});
}

void ProgramSource::add(int compiled_line, int source_line, std::string_view text) {
    if (compiled_line < 1 || compiled_line > max_lines) return;
    // The offset is the length before the append below, so this must come first: after "AB" and
    // "CDE", a third text gets offset 5.
    spans_[static_cast<std::size_t>(compiled_line)] = {static_cast<std::uint32_t>(texts_.size()),
                                                       static_cast<std::uint32_t>(text.size()),
                                                       static_cast<std::uint32_t>(source_line)};
    texts_.append(text);
}

const ProgramSource::Span* ProgramSource::span(int compiled_line) const {
    if (compiled_line < 1 || compiled_line > max_lines) return nullptr;
    return &spans_[static_cast<std::size_t>(compiled_line)];
}

int ProgramSource::source_line(int compiled_line) const {
    const Span* s = span(compiled_line);
    return s == nullptr ? 0 : static_cast<int>(s->source_line);
}

std::string_view ProgramSource::text(int compiled_line) const {
    const Span* s = span(compiled_line);
    if (s == nullptr) return {};
    // The view points into texts_, so it holds only until the next add() or clear().
    return std::string_view(texts_).substr(s->offset, s->length);
}

}  // namespace vx
