#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace vx::lsp {

// What one client may send: a message longer than this (a robot file is a few kilobytes), or
// nested deeper (the protocol's own messages nest a few levels), is refused and the server goes
// on with the next one.
constexpr std::size_t max_body_bytes = std::size_t{16} << 20;
constexpr int max_nesting = 64;

// A message as read: its body, or why it was refused (its bytes skipped, never held).
struct Frame {
    std::string body;
    std::string refusal;
};

// The next message framed as "Content-Length: N\r\n...\r\n\r\n" and N bytes; nothing when the
// input ends or the header is no such frame.
std::optional<Frame> read_message(std::istream& in);

// Writes `body` in such a frame and flushes it.
void write_message(std::ostream& out, std::string_view body);

// Columns of a line of UTF-8 text: the byte where UTF-16 unit `units` begins, and the UTF-16
// units before byte `bytes`; both stop at the end of the line.
int utf8_column(std::string_view line, int units);
int utf16_column(std::string_view line, int bytes);

}  // namespace vx::lsp
