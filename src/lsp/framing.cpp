#include "lsp/framing.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace vx::lsp {

namespace {

constexpr std::string_view length_header = "content-length:";

// The length of a UTF-8 sequence from its first byte, and its UTF-16 units.
struct Sequence {
    int bytes;
    int units;
};

Sequence sequence_at(std::string_view line, std::size_t i) {
    const auto lead = static_cast<unsigned char>(line[i]);
    int bytes = 1;
    if (lead >= 0xF0) {
        bytes = 4;
    } else if (lead >= 0xE0) {
        bytes = 3;
    } else if (lead >= 0xC0) {
        bytes = 2;
    }
    bytes =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(bytes), line.size() - i));
    return {bytes, bytes == 4 ? 2 : 1};
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) return false;
    }
    return true;
}

// One header line without its line end. A longer line than any header is kept only up to the
// limit, so a line without an end never fills the memory.
bool read_header_line(std::istream& in, std::string& line) {
    constexpr std::size_t max_header_line = 4096;
    line.clear();
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (line.size() < max_header_line) line.push_back(static_cast<char>(c));
    }
    return false;
}

constexpr std::size_t chunk_bytes = std::size_t{1} << 16;

// The body grows as its bytes come, so that a length the client never sends takes no memory.
std::optional<std::string> read_body(std::istream& in, std::size_t length) {
    std::string body;
    while (body.size() < length) {
        const std::size_t want = std::min(chunk_bytes, length - body.size());
        const std::size_t had = body.size();
        body.resize(had + want);
        in.read(body.data() + had, static_cast<std::streamsize>(want));
        if (in.gcount() != static_cast<std::streamsize>(want)) return std::nullopt;
    }
    return body;
}

void skip(std::istream& in, std::size_t length) {
    while (length > 0 && in) {
        const std::size_t step = std::min(chunk_bytes, length);
        in.ignore(static_cast<std::streamsize>(step));
        length -= step;
    }
}

// Whether JSON text opens more than `limit` arrays and objects inside one another; a parsed value
// that deep would be copied and freed by recursion.
bool nests_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Frame> read_message(std::istream& in) {
    std::optional<std::size_t> length;
    std::string header;
    while (read_header_line(in, header)) {
        if (header.empty()) break;  // the end of the headers
        if (!starts_with_ignoring_case(header, length_header)) continue;
        std::string_view value = std::string_view(header).substr(length_header.size());
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        std::size_t n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (error == std::errc::result_out_of_range) {
            n = std::numeric_limits<std::size_t>::max();
        } else if (error != std::errc{}) {
            return std::nullopt;
        }
        length = n;
    }
    if (!in || !length) return std::nullopt;
    if (*length > max_body_bytes) {
        skip(in, *length);
        return Frame{{},
                     "a message of " + std::to_string(*length) + " bytes is longer than " +
                         std::to_string(max_body_bytes) + " bytes"};
    }
    std::optional<std::string> body = read_body(in, *length);
    if (!body) return std::nullopt;
    if (nests_deeper_than(*body, max_nesting))
        return Frame{{}, "a message nests deeper than " + std::to_string(max_nesting) + " levels"};
    return Frame{std::move(*body), {}};
}

void write_message(std::ostream& out, std::string_view body) {
    out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
    out.flush();
}

int utf8_column(std::string_view line, int units) {
    std::size_t i = 0;
    int counted = 0;
    while (i < line.size() && counted < units) {
        const Sequence s = sequence_at(line, i);
        i += static_cast<std::size_t>(s.bytes);
        counted += s.units;
    }
    return static_cast<int>(i);
}

int utf16_column(std::string_view line, int bytes) {
    std::size_t i = 0;
    int units = 0;
    while (i < line.size() && static_cast<int>(i) < bytes) {
        const Sequence s = sequence_at(line, i);
        i += static_cast<std::size_t>(s.bytes);
        units += s.units;
    }
    return units + std::max(0, bytes - static_cast<int>(line.size()));
}

}  // namespace vx::lsp
