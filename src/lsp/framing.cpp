#include "lsp/framing.h"

#include <charconv>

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

}  // namespace

std::optional<std::string> read_message(std::istream& in) {
    std::optional<std::size_t> length;
    std::string header;
    while (std::getline(in, header)) {
        if (!header.empty() && header.back() == '\r') header.pop_back();
        if (header.empty()) break;  // the end of the headers
        if (!starts_with_ignoring_case(header, length_header)) continue;
        std::string_view value = std::string_view(header).substr(length_header.size());
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        std::size_t n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (error != std::errc{}) return std::nullopt;
        length = n;
    }
    if (!in || !length) return std::nullopt;
    std::string body(*length, '\0');
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    if (in.gcount() != static_cast<std::streamsize>(body.size())) return std::nullopt;
    return body;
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
