// The picker's tracker arithmetic and the placement of its information box, without windows.
#include "recording/TrackerGeometry.h"
#include "recording/PickerInfoBox.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

using Hit = TrackerHit;
using Cursor = TrackerCursor;

// Handles are 4 x 4 squares touching the rectangle from outside; the middle ones are centred on
// their edge, so the top one starts at (100 + 200) / 2 - 2 = 148. Their right and bottom edges are
// exclusive.
TEST(TrackerGeometry, HandlesLieOutsideTheRectangleAndAreHitThere) {
    const TrackerGeometry tracker{{100, 100, 200, 150}, 4, {}};
    EXPECT_EQ(tracker.handleRect(Hit::TopLeft), (Rect{96, 96, 100, 100}));
    EXPECT_EQ(tracker.handleRect(Hit::BottomRight), (Rect{200, 150, 204, 154}));
    EXPECT_EQ(tracker.handleRect(Hit::Top), (Rect{148, 96, 152, 100}));
    EXPECT_EQ(tracker.handleRect(Hit::Left), (Rect{96, 123, 100, 127}));

    struct Case {
        Point point;
        Hit hit;
    };
    for (const Case& c : {
             Case{{96, 96}, Hit::TopLeft},
             Case{{203, 97}, Hit::TopRight},
             Case{{203, 153}, Hit::BottomRight},
             Case{{99, 150}, Hit::BottomLeft},
             Case{{150, 99}, Hit::Top},
             Case{{201, 125}, Hit::Right},
             Case{{151, 152}, Hit::Bottom},
             Case{{97, 124}, Hit::Left},
             Case{{150, 125}, Hit::Inside},
             Case{{99, 110}, Hit::Inside}, // on the outline
             Case{{200, 140}, Hit::Inside},
             Case{{95, 95}, Hit::Nothing},
             Case{{120, 97}, Hit::Nothing}, // outside, between two handles
             Case{{205, 125}, Hit::Nothing},
         }) {
        // Handles win over the outline: (150, 99) lies on the outline but gives Top. Where no
        // handle is, the outline pixels at 99 and 200 count as Inside, while 97 is already too far
        // out.
        EXPECT_EQ(tracker.hitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
    }
}

// A rectangle may be stored with left greater than right or top greater than bottom. Hits name the
// stored edge, so that a drag changes the right field, while cursors follow what is seen.
TEST(TrackerGeometry, InvertedRectanglesMirrorHandlesAndCursors) {
    // Upright: the corners show their own diagonals.
    const TrackerGeometry upright{{100, 100, 200, 150}, 4, {}};
    EXPECT_EQ(upright.cursorOf(Hit::TopLeft), Cursor::SizeNorthWest);
    EXPECT_EQ(upright.cursorOf(Hit::TopRight), Cursor::SizeNorthEast);
    EXPECT_EQ(upright.cursorOf(Hit::Left), Cursor::SizeHorizontal);
    EXPECT_EQ(upright.cursorOf(Hit::Bottom), Cursor::SizeVertical);
    EXPECT_EQ(upright.cursorOf(Hit::Inside), Cursor::Move);

    // Inverted left to right: the visual top-left corner moves the stored right edge, and shows
    // the diagonal that is seen there, not the stored handle's own.
    const TrackerGeometry flippedX{{200, 100, 100, 150}, 4, {}};
    EXPECT_EQ(flippedX.hitTest({97, 97}), Hit::TopRight);
    EXPECT_EQ(flippedX.cursorOf(Hit::TopRight), Cursor::SizeNorthWest);
    EXPECT_EQ(flippedX.handleRect(Hit::TopRight), (Rect{96, 96, 100, 100}));
    // The stored right edge is 100, the smaller x, so the handle seen on the left is Right.
    EXPECT_EQ(flippedX.hitTest({97, 124}), Hit::Right);

    // Inverted both ways: the visual top-left is the stored bottom-right.
    const TrackerGeometry flippedBoth{{200, 150, 100, 100}, 4, {}};
    // Mirroring one axis swaps the diagonal cursors, mirroring both swaps them back; the
    // north-west diagonal fits this corner again.
    EXPECT_EQ(flippedBoth.hitTest({97, 97}), Hit::BottomRight);
    EXPECT_EQ(flippedBoth.cursorOf(Hit::BottomRight), Cursor::SizeNorthWest);
    // The stored top is 150, the larger y, so the handle seen at the bottom is Top.
    EXPECT_EQ(flippedBoth.hitTest({150, 152}), Hit::Top);
    EXPECT_EQ(flippedBoth.hitTest({150, 125}), Hit::Inside);
}

TEST(TrackerGeometry, DragsMoveResizeKeepTheMinimumAndMayInvert) {
    // The tracker's own rectangle is left empty because tracked() works from the start rectangle
    // passed to it. The empty last member means no screen limit.
    const TrackerGeometry tracker{{}, 4, {}};
    const Rect start{100, 100, 200, 150};
    struct Case {
        const char* name;
        Hit hit;
        Point from, to;
        Rect result;
    };
    // Edges move by to - from, so a press slightly off the edge causes no jump: 202 to 222 moves
    // the right edge from 200 to 220. The minimum holds on either side of the fixed edge: -97
    // would put the right edge at 103, which becomes 108, and -105 would put it at 95, already
    // inverted, which becomes 92.
    for (const Case& c : {
             Case{"move", Hit::Inside, {150, 120}, {160, 115}, {110, 95, 210, 145}},
             Case{"corner", Hit::BottomRight, {202, 152}, {222, 162}, {100, 100, 220, 160}},
             Case{"edge ignores the other axis",
                  Hit::Top,
                  {150, 98},
                  {170, 90},
                  {100, 92, 200, 150}},
             Case{"stops at the minimum", Hit::Right, {202, 125}, {105, 125}, {100, 100, 108, 150}},
             Case{"exactly the minimum", Hit::Left, {98, 125}, {190, 125}, {192, 100, 200, 150}},
             Case{"crossing inverts", Hit::Right, {202, 125}, {72, 125}, {100, 100, 70, 150}},
             Case{"inverted but too thin", Hit::Right, {202, 125}, {97, 125}, {100, 100, 92, 150}},
             Case{"top left across both", Hit::TopLeft, {98, 98}, {298, 198}, {300, 200, 200, 150}},
         }) {
        EXPECT_EQ(tracker.tracked(start, c.hit, c.from, c.to), c.result) << c.name;
    }
    // The minimum for a handle size of 4, which the limits 108, 192 and 92 above come from.
    EXPECT_EQ(tracker.minSize(), 8);
}

TEST(TrackerGeometry, DragsAndResizesStayWithinTheScreen) {
    // The third member is the area that every result must stay in.
    const TrackerGeometry tracker{{}, 4, Rect::fromSize(0, 0, 1920, 1080)};
    const Rect start{100, 100, 300, 200};
    // Touches the right and bottom screen edges, leaving no room beyond them for a move or an
    // inversion.
    const Rect atCorner{1800, 1000, 1920, 1080};
    struct Case {
        const char* name;
        Rect start;
        Hit hit;
        Point from, to;
        Rect result;
    };
    // A move keeps the size: -150 would put the left edge at -50, so the whole rectangle shifts
    // back by 50. Each axis is held separately, which lets a rectangle stuck at the right edge
    // still slide up. A resize instead cuts only the dragged edge. In the last case the left edge
    // would cross to 1992, but 8 pixels do not fit beyond 1920, so it stays upright at 1920 - 8 =
    // 1912.
    for (const Case& c : {
             Case{"move inside the screen",
                  start,
                  Hit::Inside,
                  {150, 150},
                  {170, 140},
                  {120, 90, 320, 190}},
             Case{"move past the top left",
                  start,
                  Hit::Inside,
                  {150, 150},
                  {0, 20},
                  {0, 0, 200, 100}},
             Case{"move past the bottom right",
                  start,
                  Hit::Inside,
                  {150, 150},
                  {2500, 1500},
                  {1720, 980, 1920, 1080}},
             Case{"move along an edge",
                  atCorner,
                  Hit::Inside,
                  {1850, 1050},
                  {1900, 1000},
                  {1800, 950, 1920, 1030}},
             Case{"inverted move keeps its orientation",
                  {300, 200, 100, 100},
                  Hit::Inside,
                  {150, 150},
                  {0, 150},
                  {200, 200, 0, 100}},
             Case{"left edge past the screen",
                  start,
                  Hit::Left,
                  {98, 150},
                  {-50, 150},
                  {0, 100, 300, 200}},
             Case{"corner past the bottom right",
                  start,
                  Hit::BottomRight,
                  {302, 202},
                  {2400, 1300},
                  {100, 100, 1920, 1080}},
             Case{
                 "top past the screen", start, Hit::Top, {200, 98}, {200, -40}, {100, 0, 300, 200}},
             Case{"inverting into the edge stops at it",
                  start,
                  Hit::Right,
                  {302, 150},
                  {-100, 150},
                  {100, 100, 0, 200}},
             Case{"no room to invert at the edge",
                  atCorner,
                  Hit::Left,
                  {1798, 1040},
                  {1990, 1040},
                  {1912, 1000, 1920, 1080}},
         }) {
        // Names the case for both checks below.
        SCOPED_TRACE(c.name);
        const Rect r = tracker.tracked(c.start, c.hit, c.from, c.to);
        EXPECT_EQ(r, c.result);
        // Inverted results have their edges in reverse order, so they are sorted before being
        // compared with the screen.
        const Rect n = NormalizedRect(r);
        EXPECT_TRUE(n.left >= 0 && n.top >= 0 && n.right <= 1920 && n.bottom <= 1080);
    }
}

// ShiftedWithin moves the whole rectangle and keeps its size; ClampedWithin limits each edge alone
// and may change it.
TEST(TrackerGeometry, ANewRectangleIsKeptOnTheScreen) {
    const Rect screen = Rect::fromSize(0, 0, 1920, 1080);
    // A press on the last pixels still leaves a 4 x 4 rectangle, moved in.
    EXPECT_EQ(ShiftedWithin({1918, 1079, 1922, 1083}, screen), (Rect{1916, 1076, 1920, 1080}));
    EXPECT_EQ(ShiftedWithin({10, 10, 14, 14}, screen), (Rect{10, 10, 14, 14}));
    // While drawing, the edges stop at the screen's.
    EXPECT_EQ(ClampedWithin({1922, 1083, 1500, 900}, screen), (Rect{1920, 1080, 1500, 900}));
    // Edges are clamped without being sorted: the bottom becomes 0 and stays above the top of 104,
    // so the drawing direction survives.
    EXPECT_EQ(ClampedWithin({104, 104, 2000, -5}, screen), (Rect{104, 104, 1920, 0}));
    // Without a known screen nothing changes.
    EXPECT_EQ(ShiftedWithin({-5, -5, 0, 0}, Rect{}), (Rect{-5, -5, 0, 0}));
    EXPECT_EQ(ClampedWithin({-5, -5, 0, 0}, Rect{}), (Rect{-5, -5, 0, 0}));
}

// The box keeps a gap of 3 from the pointer, but the flips are decided without it: 749 + 50 = 799
// stays on the right, 750 + 50 = 800 flips to the left. Upwards, 91 - 90 = 1 stays and 90 - 90 = 0
// goes below. The two axes flip independently, as the corner case shows.
TEST(PickerInfoBox, SitsAboveRightAndFlipsAtTheRightAndTopEdges) {
    // 50 wide, six lines of 15: 90 high, on a screen 800 wide.
    struct Case {
        const char* name;
        Point pointer;
        Rect box;
    };
    for (const Case& c : {
             Case{"above right", {400, 300}, {403, 207, 453, 297}},
             Case{"one short of the right edge", {749, 300}, {752, 207, 802, 297}},
             Case{"reaches the right edge", {750, 300}, {697, 207, 747, 297}},
             Case{"top at -2 stays", {400, 91}, {403, -2, 453, 88}},
             Case{"top at -3 goes below", {400, 90}, {403, 93, 453, 183}},
             Case{"top right corner", {790, 10}, {737, 13, 787, 103}},
         }) {
        EXPECT_EQ(InfoBoxRect(c.pointer, 50, 15, 800), c.box) << c.name;
    }
}

// Captions and values alternate, six lines in all, matching the box height of six line heights.
// The size is the difference of the edges: 110 - 10 = 100 and 70 - 20 = 50.
TEST(PickerInfoBox, LinesShowCornerSizeAndPointer) {
    const auto lines = InfoBoxLines({10, 20, 110, 70}, {5, 6});
    EXPECT_EQ(lines[0], "顶点位置");
    EXPECT_EQ(lines[1], "(10,20)");
    EXPECT_EQ(lines[2], "矩形大小");
    EXPECT_EQ(lines[3], "(100,50)");
    EXPECT_EQ(lines[4], "光标坐标");
    EXPECT_EQ(lines[5], "(5,6)");
}

} // namespace
} // namespace vp
