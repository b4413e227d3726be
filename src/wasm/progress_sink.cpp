/*
 * Turns a drawn progress line back into numbers: characters gather in a buffer until a flush,
 * which parses them and reports the counts.
 */
#include "wasm/progress_sink.h"

#include <charconv>

namespace vx {

namespace {

constexpr std::string_view erase_line = "\r\x1b[K";

}  // namespace

ProgressSink::int_type ProgressSink::overflow(int_type c) {
    if (c != traits_type::eof()) line_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

// Each draw ends with a flush: the line is whole then.
int ProgressSink::sync() {
    take_line();
    line_.clear();
    return 0;
}

// After the erase, "12/40 matches" reports (12, 40); a bare erase then reports (40, 40), once, as
// `drawn_` is cleared. Other text is dropped.
void ProgressSink::take_line() {
    std::string_view text(line_);
    if (!text.starts_with(erase_line)) return;
    text.remove_prefix(erase_line.size());
    if (text.empty()) {
        if (drawn_) report_(total_, total_);
        drawn_ = false;
        return;
    }
    std::uint64_t done = 0;
    const char* end = text.data() + text.size();
    auto [slash, failed] = std::from_chars(text.data(), end, done);
    // Digits alone leave `slash` at `end`, which must not be read.
    if (failed != std::errc() || slash == end || *slash != '/') return;
    std::uint64_t total = 0;
    if (std::from_chars(slash + 1, end, total).ec != std::errc()) return;
    total_ = total;
    drawn_ = true;
    report_(done, total);
}

}  // namespace vx
