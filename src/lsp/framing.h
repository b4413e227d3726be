#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace vx::lsp {

// The body of the next message framed as "Content-Length: N\r\n...\r\n\r\n" and N bytes;
// nothing when the input ends or the header is no such frame.
std::optional<std::string> read_message(std::istream& in);

// Writes `body` in such a frame and flushes it.
void write_message(std::ostream& out, std::string_view body);

// Columns of a line of UTF-8 text: the byte where UTF-16 unit `units` begins, and the UTF-16
// units before byte `bytes`; both stop at the end of the line.
int utf8_column(std::string_view line, int units);
int utf16_column(std::string_view line, int bytes);

}  // namespace vx::lsp
