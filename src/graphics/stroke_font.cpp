/*
 * Turns .jhf text into a StrokeFont whose glyphs hold a left edge, a right edge and pen strokes,
 * all as offsets from the letter R. Records are taken in text order, and that position alone
 * decides which character a glyph belongs to, counting from first_char. For each record the lines
 * are joined, the length is checked against the stated count, and the character pairs become
 * points. One malformed record, or a text with none, makes the whole parse fail.
 */
#include "graphics/stroke_font.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace vx {

namespace {

constexpr int header_columns = 8;
constexpr char origin = 'R';

// The text split into lines, without their line-end characters.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}
    // The line is a view into the text, not a copy. A line feed at the very end adds no empty last
    // line, because pos_ then equals the size.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = end + 1;
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Spaces are allowed only in front: "  8" gives 8, while "8 " and an all-blank field give nullopt.
std::optional<int> column_number(std::string_view field) {
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
    return value;
}

// Limits offsets from R to the range -50 to 44.
bool is_coordinate(char c) {
    return c >= ' ' && c <= '~';
}

// Needs at least two characters, which read_record ensures by refusing counts below 1. The first
// pair holds the edges: M and W give left -5 and right 5.
std::optional<StrokeGlyph> parse_pairs(std::string_view pairs) {
    if (!std::all_of(pairs.begin(), pairs.end(), is_coordinate)) return std::nullopt;
    StrokeGlyph glyph;
    glyph.left = pairs[0] - origin;
    glyph.right = pairs[1] - origin;
    std::vector<StrokePoint> stroke;
    for (std::size_t i = 2; i + 1 < pairs.size(); i += 2) {
        // A space followed by R is not a point but lifts the pen, so the points gathered so far
        // become one stroke.
        if (pairs[i] == ' ' && pairs[i + 1] == origin) {
            if (!stroke.empty()) glyph.strokes.push_back(std::move(stroke));
            stroke.clear();
            continue;
        }
        stroke.push_back({pairs[i] - origin, pairs[i + 1] - origin});
    }
    if (!stroke.empty()) glyph.strokes.push_back(std::move(stroke));
    return glyph;
}

// One glyph record starting on `line`, continued over further lines while it is short.
std::optional<StrokeGlyph> read_record(std::string_view line, LineReader& lines) {
    if (line.size() < header_columns) return std::nullopt;
    if (!column_number(line.substr(0, 5))) return std::nullopt;
    // The count includes the pair with the edges, so a count of 9 asks for 18 characters after the
    // header.
    const std::optional<int> count = column_number(line.substr(5, 3));
    if (!count || *count < 1) return std::nullopt;
    const std::size_t wanted = 2 * static_cast<std::size_t>(*count);
    std::string pairs(line.substr(header_columns));
    std::string_view more;
    while (pairs.size() < wanted && lines.next(more))
        pairs.append(more);
    if (pairs.size() != wanted) return std::nullopt;
    return parse_pairs(pairs);
}

// The first point sets both limits, so that the initial values of top and bottom cannot widen the
// cell.
void measure_cell(StrokeFont& font) {
    bool any = false;
    for (const StrokeGlyph& g : font.glyphs) {
        for (const auto& stroke : g.strokes) {
            for (const StrokePoint& p : stroke) {
                font.top = any ? std::min(font.top, p.y) : p.y;
                font.bottom = any ? std::max(font.bottom, p.y) : p.y;
                any = true;
            }
        }
    }
}

}  // namespace

// The cast keeps codes above 127 from turning negative. Characters outside the defined range get
// glyph 0.
const StrokeGlyph& StrokeFont::glyph(char c) const {
    const int code = static_cast<unsigned char>(c);
    const std::size_t index = code >= first_char ? static_cast<std::size_t>(code - first_char) : 0;
    return glyphs[index < defined ? index : 0];
}

std::optional<StrokeFont> parse_jhf(std::string_view text) {
    StrokeFont font;
    LineReader lines(text);
    std::string_view line;
    std::size_t count = 0;
    while (lines.next(line)) {
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        std::optional<StrokeGlyph> glyph = read_record(line, lines);
        if (!glyph) return std::nullopt;
        // Glyphs past the last character are part of the file but not of our character set.
        if (count < font.glyphs.size()) font.glyphs[count] = std::move(*glyph);
        ++count;
    }
    if (count == 0) return std::nullopt;
    // Capped because count also includes glyphs that were not stored; glyph() relies on this to
    // stay inside the array.
    font.defined = std::min(count, font.glyphs.size());
    measure_cell(font);
    return font;
}

}  // namespace vx
