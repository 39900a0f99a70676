// Which monitor of a desk a point or a rectangle is on, and what a rectangle is cut to, for desks
// of monitors of different sizes and offsets.
#include "recording/MonitorGeometry.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

// A 1920 x 1080 primary with a taller 1280 x 1440 monitor to its right, and a third above the
// primary's left half, shifted so that gaps and overhangs exist on every side.
const std::vector<Rect> kDesk{Rect::fromSize(0, 0, 1920, 1080),
                              Rect::fromSize(1920, -200, 1280, 1440),
                              Rect::fromSize(-300, -1024, 1280, 1024)};

TEST(MonitorGeometry, APointIsOnTheMonitorThatHoldsItOrTheNearest) {
    struct Case {
        Point point;
        std::optional<size_t> monitor;
    };
    for (const Case& c : {
             Case{{0, 0}, 0},
             Case{{1919, 1079}, 0},
             Case{{1920, 0}, 1},     // the second's first column
             Case{{3199, 1239}, 1},  // its last pixel, below the primary's bottom
             Case{{2500, -150}, 1},  // above the primary's top, on the taller monitor
             Case{{-300, -1024}, 2}, // the third's corner, left of the primary
             Case{{1500, -10}, 0},   // in the gap above the primary, nearer it than the third
             Case{{-100, 500}, 0},   // left of every monitor
             Case{{4000, 2000}, 1},  // beyond the second's lower right corner
             Case{{-2000, -2000}, 2},
         }) {
        EXPECT_EQ(MonitorAt(kDesk, c.point), c.monitor) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(MonitorAt({}, {0, 0}), std::nullopt);
}

TEST(MonitorGeometry, ARectangleIsOnTheMonitorHoldingMostOfIt) {
    struct Case {
        Rect rect;
        std::optional<size_t> monitor;
    };
    for (const Case& c : {
             Case{{100, 100, 500, 400}, 0}, Case{{2000, 100, 2400, 400}, 1},
             Case{{1800, 100, 2100, 400}, 1}, // across the seam, more on the second
             Case{{1700, 100, 2000, 400}, 0}, // across the seam, more on the primary
             Case{{1820, 100, 2020, 400}, 0}, // halves: the first of equals
             Case{{0, -1024, 1920, 1080},
                  0}, // over the primary and the third: the primary's larger
             Case{{600, -500, 800, -300}, 2},
             Case{{1000, -900, 1100, -800}, 2}, // in the gap right of the third: the nearest
             Case{{1300, -500, 1500, -300}, 0}, // in the gap, nearer the primary below it
             Case{{0, 0, 3840, 1080}, 0},       // the whole-screen frame of a desk of two
         }) {
        EXPECT_EQ(MonitorOf(kDesk, c.rect), c.monitor)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
    EXPECT_EQ(MonitorOf({}, {0, 0, 10, 10}), std::nullopt);
}

TEST(MonitorGeometry, RectanglesAreCutToTheExtentOfEveryMonitor) {
    EXPECT_EQ(MonitorsBounds(kDesk), (Rect{-300, -1024, 3200, 1240}));
    EXPECT_EQ(MonitorsBounds({}), Rect{});
    const std::vector<Rect> two{Rect::fromSize(0, 0, 1920, 1080),
                                Rect::fromSize(1920, 0, 1920, 1080)};
    struct Case {
        Rect rect, clamped;
    };
    for (const Case& c : {
             Case{{1800, 100, 2600, 500}, {1800, 100, 2600, 500}}, // across the seam: kept whole
             Case{{3000, 900, 4200, 1300}, {3000, 900, 3840, 1080}},
             Case{{-50, -50, 100, 100}, {0, 0, 100, 100}},
             Case{{0, 0, 3840, 1080}, {0, 0, 3840, 1080}},
         }) {
        EXPECT_EQ(ClampedToMonitors(two, c.rect), c.clamped)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
    EXPECT_EQ(ClampedToMonitors({}, Rect{5, 5, 9, 9}), (Rect{5, 5, 9, 9}));
}

TEST(MonitorGeometry, ThePanelStandsAtTheRightEdgeOfItsMonitorAndIsLostWithIt) {
    EXPECT_EQ(PanelPositionOn(kDesk[0], 250, 100), (Point{1670, 100}));
    EXPECT_EQ(PanelPositionOn(kDesk[1], 250, 100), (Point{2950, -100}));
    // The middle of a panel on the second of two monitors, and of one the window manager pushed
    // back only to overhang the primary's edge once the second was gone.
    const Point onSecond{3705, 400}, overhanging{2012, 400};
    const std::vector<Rect> two{Rect::fromSize(0, 0, 1920, 1080),
                                Rect::fromSize(1920, 0, 1920, 1080)};
    EXPECT_TRUE(OnAnyMonitor(two, onSecond));
    EXPECT_FALSE(OnAnyMonitor({two[0]}, onSecond));
    EXPECT_FALSE(OnAnyMonitor({two[0]}, overhanging));
    EXPECT_FALSE(OnAnyMonitor(kDesk, {1500, -10})); // in a gap
    EXPECT_FALSE(OnAnyMonitor({}, onSecond));
}

} // namespace
} // namespace vp
