#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/report_lines.h"
#include "platform/console.h"

namespace vx {

// Light grey, the colour of report text that belongs to no robot.
constexpr int plain_color = 7;

// `value` with `decimals` digits after the point.
std::string fixed(double value, int decimals);

// Columns padded to their widest entry: the first (the robot) to the left, numbers to the right.
class Table {
  public:
    explicit Table(std::vector<std::string> heading) { rows_.push_back({plain_color, heading}); }
    void add(int color, std::vector<std::string> cells) { rows_.push_back({color, cells}); }
    void write(Console& console) const;

  private:
    struct Row {
        int color;
        std::vector<std::string> cells;
    };
    std::vector<Row> rows_;
};

}  // namespace vx
