#include "series/report_table.h"

#include <algorithm>
#include <cstdio>

namespace vx {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void Table::write(Console& console) const {
    std::vector<std::size_t> widths(rows_.front().cells.size(), 0);
    for (const Row& row : rows_) {
        for (std::size_t c = 0; c < row.cells.size(); ++c)
            widths[c] = std::max(widths[c], row.cells[c].size());
    }
    for (const Row& row : rows_) {
        std::string text = row.cells[0] + std::string(widths[0] - row.cells[0].size(), ' ');
        for (std::size_t c = 1; c < row.cells.size(); ++c)
            text += std::string(widths[c] - row.cells[c].size() + 2, ' ') + row.cells[c];
        write_line(console, row.color, text);
    }
}

}  // namespace vx
