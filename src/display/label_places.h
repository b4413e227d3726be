#pragma once

#include <vector>

namespace vx {

// A rectangle of the screen, both corners included.
struct LabelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A robot's point, and the width and height of its name in pixels.
struct LabelAnchor {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where each name goes beside its robot, inside `area`. Each name takes, in the robots' order,
// the first of four places (right and above, right and below, left and above, left and below)
// that lies in the area and overlaps no name placed before it; when none does, the one that
// overlaps least, moved into the area. A name wider than the area starts at its left edge.
std::vector<LabelBox> label_places(const std::vector<LabelAnchor>& anchors, const LabelBox& area);

}  // namespace vx
