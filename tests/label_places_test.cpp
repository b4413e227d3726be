#include "display/label_places.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

bool overlap(const LabelBox& a, const LabelBox& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Names stay apart and inside the area: beside a robot near another, and at the area's edges.
TEST(LabelPlaces, NamesNeitherOverlapNorLeaveTheArea) {
    const LabelBox area{0, 0, 479, 479};
    struct Case {
        const char* what;
        std::vector<LabelAnchor> anchors;
    };
    const Case cases[] = {
        {"two robots side by side", {{200, 200, 40, 8}, {205, 202, 40, 8}}},
        {"three in a heap", {{300, 300, 50, 8}, {302, 299, 50, 8}, {298, 303, 50, 8}}},
        {"at the right edge", {{475, 240, 60, 8}}},
        {"in the top left corner", {{2, 2, 60, 8}}},
    };
    for (const Case& c : cases) {
        const std::vector<LabelBox> places = label_places(c.anchors, area);
        ASSERT_EQ(places.size(), c.anchors.size()) << c.what;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const LabelBox& p = places[i];
            EXPECT_GE(p.left, area.left) << c.what;
            EXPECT_LE(p.right, area.right) << c.what;
            EXPECT_GE(p.top, area.top) << c.what;
            EXPECT_LE(p.bottom, area.bottom) << c.what;
            EXPECT_EQ(p.right - p.left + 1, c.anchors[i].width) << c.what;
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(overlap(p, places[j])) << c.what << ": " << i << " and " << j;
        }
    }
}

// With room all round, a name stands where it always stood: right of its robot and above it.
TEST(LabelPlaces, ANameAloneStandsRightAndAbove) {
    const std::vector<LabelBox> places = label_places({{100, 100, 30, 8}}, {0, 0, 479, 479});
    EXPECT_EQ(places.front().left, 108);
    EXPECT_EQ(places.front().top, 86);
}

}  // namespace
}  // namespace vx
