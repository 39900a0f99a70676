/*
 * Computes the picker rectangle's handles, hits, cursors and drags from plain values, with no
 * state kept between calls. Two views of a handle run through it: the stored one names the edge
 * that a drag changes, the seen one says where it lies on the screen. The `mirrored` helper
 * converts between them, in both directions, whenever the rectangle is inverted. A drag on a
 * handle treats each axis separately, while a drag inside shifts both edges of an axis by one
 * amount.
 */
#include "recording/TrackerGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace vp {

namespace {

// These four tests say which edges a handle belongs to. A corner passes one horizontal and one
// vertical test; Inside and Nothing pass none.
bool movesLeft(TrackerHit h) {
    return h == TrackerHit::TopLeft || h == TrackerHit::BottomLeft || h == TrackerHit::Left;
}
bool movesRight(TrackerHit h) {
    return h == TrackerHit::TopRight || h == TrackerHit::BottomRight || h == TrackerHit::Right;
}
bool movesTop(TrackerHit h) {
    return h == TrackerHit::TopLeft || h == TrackerHit::TopRight || h == TrackerHit::Top;
}
bool movesBottom(TrackerHit h) {
    return h == TrackerHit::BottomLeft || h == TrackerHit::BottomRight || h == TrackerHit::Bottom;
}

// A handle as the sides it moves: -1 left or top, 1 right or bottom, 0 neither.
struct Sides {
    int x = 0;
    int y = 0;
};

// TopRight gives {1, -1}, for example, and Top gives {0, -1}.
Sides sidesOf(TrackerHit h) {
    return {movesLeft(h) ? -1 : movesRight(h) ? 1 : 0, movesTop(h) ? -1 : movesBottom(h) ? 1 : 0};
}

TrackerHit handleOf(Sides s) {
    // Rows run by y and columns by x, each from -1 to 1, hence the + 1 in the lookup. The middle
    // entry cannot tell Inside from Nothing, so `mirrored` returns both before they get here.
    constexpr TrackerHit table[3][3] = {
        {TrackerHit::TopLeft, TrackerHit::Top, TrackerHit::TopRight},
        {TrackerHit::Left, TrackerHit::Nothing, TrackerHit::Right},
        {TrackerHit::BottomLeft, TrackerHit::Bottom, TrackerHit::BottomRight},
    };
    return table[s.y + 1][s.x + 1];
}

// The handle on the other side of an inverted axis: what is stored as left is seen as right.
TrackerHit mirrored(TrackerHit h, bool flipX, bool flipY) {
    // Negating a side is its own inverse, so the same call turns stored into seen and seen into
    // stored. With flipX alone, TopLeft becomes TopRight.
    if (h == TrackerHit::Nothing || h == TrackerHit::Inside) {
        return h;
    }
    const Sides s = sidesOf(h);
    return handleOf({flipX ? -s.x : s.x, flipY ? -s.y : s.y});
}

// A handle's square around the normalised rectangle `n`, by where it is seen.
Rect visualHandleRect(const Rect& n, TrackerHit visual, int s) {
    // Centres the square on the edge: for left 10, right 50 and size 4, x is 30 - 2 = 28.
    const int centreX = (n.left + n.right) / 2 - s / 2;
    const int centreY = (n.top + n.bottom) / 2 - s / 2;
    const int x = movesLeft(visual) ? n.left - s : movesRight(visual) ? n.right : centreX;
    const int y = movesTop(visual) ? n.top - s : movesBottom(visual) ? n.bottom : centreY;
    return Rect::fromSize(x, y, s, s);
}

// Keeps an edge that moved at least `minSize` away from the opposite one, on its side.
void enforceMinimum(int& moved, int opposite, int minSize, int sideSign) {
    // For a left edge dragged to 45 with the right one at 50, minimum 8 and sideSign -1, the
    // extent is 5 and the edge goes to 42. Dragged across to 53, the extent is -3 and it goes to
    // 58, so the inversion is kept. An extent of 0 counts as the edge's own side.
    const int extent = (moved - opposite) * sideSign; // > 0 on the side the edge belongs to
    if (std::abs(extent) < minSize) {
        const int sign = extent < 0 ? -1 : 1;
        moved = opposite + sideSign * sign * minSize;
    }
}

// An edge moved by a handle: within [low, high] and at least `minSize` from `opposite`. Where the
// minimum reaches past the bounds, the edge takes its place on the other side of `opposite`.
int placeEdge(int moved, int opposite, int minSize, int sideSign, int low, int high, bool bounded) {
    if (bounded) {
        moved = std::clamp(moved, low, high);
    }
    enforceMinimum(moved, opposite, minSize, sideSign);
    // The minimum is applied after the clamp and can push the edge out again. With bounds 0..100,
    // the right edge at 95 and minimum 8, a left edge dragged to 100 is pushed to 103, then
    // reflected to 2 * 95 - 103 = 87.
    if (bounded && (moved < low || moved > high)) {
        moved = 2 * opposite - moved;
    }
    return moved;
}

// The shift, at most `wanted`, that keeps [low + shift, high + shift] within [min, max].
int boundedShift(int wanted, int low, int high, int min, int max) {
    // The outer max lets the low side win when the range is too long: 5..125 in 0..100 gets
    // max(-5, -25) = -5 and so starts at 0. A range of 90..110 gets -10.
    return std::max(min - low, std::min(wanted, max - high));
}

} // namespace

Rect ShiftedWithin(const Rect& r, const Rect& bounds) {
    if (bounds.isEmpty()) {
        return r;
    }
    const Rect n = NormalizedRect(r);
    // A wanted shift of 0 leaves just the correction needed. It is measured on the normalised copy
    // but added to the stored edges, so an inverted rectangle stays inverted.
    const int dx = boundedShift(0, n.left, n.right, bounds.left, bounds.right);
    const int dy = boundedShift(0, n.top, n.bottom, bounds.top, bounds.bottom);
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

Rect ClampedWithin(const Rect& r, const Rect& bounds) {
    if (bounds.isEmpty()) {
        return r;
    }
    // Edges are held one by one, so the size can shrink: 110..120 against bounds 0..100 collapses
    // to 100..100.
    return {std::clamp(r.left, bounds.left, bounds.right),
            std::clamp(r.top, bounds.top, bounds.bottom),
            std::clamp(r.right, bounds.left, bounds.right),
            std::clamp(r.bottom, bounds.top, bounds.bottom)};
}

Rect NormalizedRect(const Rect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

Rect TrackerGeometry::handleRect(TrackerHit handle) const {
    if (handle == TrackerHit::Nothing || handle == TrackerHit::Inside) {
        return {};
    }
    const bool flipX = rect.right < rect.left, flipY = rect.bottom < rect.top;
    return visualHandleRect(NormalizedRect(rect), mirrored(handle, flipX, flipY), handleSize);
}

TrackerHit TrackerGeometry::hitTest(Point point) const {
    const Rect n = NormalizedRect(rect);
    const bool flipX = rect.right < rect.left, flipY = rect.bottom < rect.top;
    // Relies on the eight handles having the values 0 to 7. They are tried before the inside
    // because the one-pixel outline overlaps them, and the corners come first, so they win where
    // squares overlap on a tiny rectangle.
    for (int i = 0; i < 8; ++i) {
        const auto visual = static_cast<TrackerHit>(i);
        if (visualHandleRect(n, visual, handleSize).contains(point)) {
            return mirrored(visual, flipX, flipY);
        }
    }
    return n.inflated(1).contains(point) ? TrackerHit::Inside : TrackerHit::Nothing;
}

TrackerCursor TrackerGeometry::cursorOf(TrackerHit hit) const {
    const bool flipX = rect.right < rect.left, flipY = rect.bottom < rect.top;
    // One inverted axis swaps the two diagonals; two inverted axes leave them as they are.
    switch (mirrored(hit, flipX, flipY)) {
    case TrackerHit::TopLeft:
    case TrackerHit::BottomRight:
        return TrackerCursor::SizeNorthWest;
    case TrackerHit::TopRight:
    case TrackerHit::BottomLeft:
        return TrackerCursor::SizeNorthEast;
    case TrackerHit::Top:
    case TrackerHit::Bottom:
        return TrackerCursor::SizeVertical;
    case TrackerHit::Left:
    case TrackerHit::Right:
        return TrackerCursor::SizeHorizontal;
    default:
        return TrackerCursor::Move;
    }
}

// Works from `start` and the whole pointer movement, not from `rect`, so a caller should pass the
// rectangle as it was when the drag began. Feeding back each result with the same `from` would add
// the movement again.
Rect TrackerGeometry::tracked(const Rect& start, TrackerHit hit, Point from, Point to) const {
    const int dx = to.x - from.x, dy = to.y - from.y;
    const bool bounded = !bounds.isEmpty();
    Rect r = start;
    if (hit == TrackerHit::Inside) {
        if (!bounded) {
            return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
        const Rect n = NormalizedRect(start);
        const int x = boundedShift(dx, n.left, n.right, bounds.left, bounds.right);
        const int y = boundedShift(dy, n.top, n.bottom, bounds.top, bounds.bottom);
        return {r.left + x, r.top + y, r.right + x, r.bottom + y};
    }
    const int m = minSize();
    // The opposite edge is still that of `start`, since at most one edge per axis changes. A
    // corner goes through both this block and the vertical one.
    if (movesLeft(hit)) {
        r.left = placeEdge(r.left + dx, r.right, m, -1, bounds.left, bounds.right, bounded);
    } else if (movesRight(hit)) {
        r.right = placeEdge(r.right + dx, r.left, m, 1, bounds.left, bounds.right, bounded);
    }
    if (movesTop(hit)) {
        r.top = placeEdge(r.top + dy, r.bottom, m, -1, bounds.top, bounds.bottom, bounded);
    } else if (movesBottom(hit)) {
        r.bottom = placeEdge(r.bottom + dy, r.top, m, 1, bounds.top, bounds.bottom, bounded);
    }
    return r;
}

} // namespace vp
