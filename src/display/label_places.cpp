#include "display/label_places.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vx {

namespace {

// How far a name stands off its robot's point, across and up.
constexpr int gap_x = 8;
constexpr int above = 14;
constexpr int below = 4;

long overlap(const LabelBox& a, const LabelBox& b) {
    const long w = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
    const long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
    return w > 0 && h > 0 ? w * h : 0;
}

// The box moved into the area as far as it fits.
LabelBox inside(LabelBox box, const LabelBox& area) {
    const auto shift = [](int& low, int& high, int from, int to) {
        if (high > to) {
            low -= high - to;
            high = to;
        }
        if (low < from) {
            high += from - low;
            low = from;
        }
    };
    shift(box.left, box.right, area.left, area.right);
    shift(box.top, box.bottom, area.top, area.bottom);
    return box;
}

}  // namespace

std::vector<LabelBox> label_places(const std::vector<LabelAnchor>& anchors, const LabelBox& area) {
    std::vector<LabelBox> placed;
    for (const LabelAnchor& a : anchors) {
        const int w = a.width - 1;
        const int h = a.height - 1;
        const std::array<LabelBox, 4> candidates = {{
            {a.x + gap_x, a.y - above, a.x + gap_x + w, a.y - above + h},
            {a.x + gap_x, a.y + below, a.x + gap_x + w, a.y + below + h},
            {a.x - gap_x - w, a.y - above, a.x - gap_x, a.y - above + h},
            {a.x - gap_x - w, a.y + below, a.x - gap_x, a.y + below + h},
        }};
        LabelBox best{};
        long least = std::numeric_limits<long>::max();
        for (const LabelBox& candidate : candidates) {
            const LabelBox box = inside(candidate, area);
            // A place that had to be moved into the area counts as overlapping a little.
            long cost = (box.left != candidate.left || box.top != candidate.top) ? 1 : 0;
            for (const LabelBox& other : placed)
                cost += overlap(box, other);
            if (cost < least) {
                least = cost;
                best = box;
            }
            if (cost == 0) break;
        }
        placed.push_back(best);
    }
    return placed;
}

}  // namespace vx
