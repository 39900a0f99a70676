// The arithmetic of the region picker's rectangle tracker, kept apart from the window so tests can
// call it: where the eight handles lie, what a point hits, how a drag on a handle or inside changes
// the rectangle, and which cursor a handle shows. Values; any thread.
//
// The rectangle may be inverted (right < left or bottom < top) after a drag across the opposite
// edge. Handles are named by the rectangle's edges as stored, so on an inverted rectangle the
// handle that moves `left` lies at the visual right; its cursor is mirrored to match what is seen.
#pragma once

#include "platform/Geometry.h"

namespace vp {

enum class TrackerHit {
    Nothing = -1,
    TopLeft,
    TopRight,
    BottomRight,
    BottomLeft,
    Top,
    Right,
    Bottom,
    Left,
    Inside,
};

enum class TrackerCursor {
    Move,           // inside: the whole rectangle moves
    SizeNorthWest,  // the "\" diagonal
    SizeNorthEast,  // the "/" diagonal
    SizeVertical,   // top or bottom edge
    SizeHorizontal, // left or right edge
};

// Left <= right and top <= bottom.
Rect NormalizedRect(const Rect& rect);

// `rect` moved, its size kept, until its normalised rectangle lies within `bounds` (a rectangle
// larger than `bounds` is put at their top-left). An empty `bounds` keeps it where it is.
Rect ShiftedWithin(const Rect& rect, const Rect& bounds);
// `rect` with each edge held within `bounds`; an empty `bounds` changes nothing.
Rect ClampedWithin(const Rect& rect, const Rect& bounds);

struct TrackerGeometry {
    Rect rect;
    int handleSize = 4;
    // The screen the rectangle may not leave; empty for no limit.
    Rect bounds;

    // A resize never leaves the rectangle narrower or lower than this.
    int minSize() const { return 2 * handleSize; }

    // The square of a handle, outside the rectangle; empty for Nothing and Inside.
    Rect handleRect(TrackerHit handle) const;
    // A handle, Inside (the rectangle or its one-pixel outline), or Nothing.
    TrackerHit hitTest(Point point) const;
    TrackerCursor cursorOf(TrackerHit hit) const;

    // The rectangle after the pointer moved from `from` to `to` dragging `hit` of `start`: a handle
    // moves its edges and stops minSize() short of the opposite edge on the side it is on, the
    // inside moves the whole rectangle. Crossing the opposite edge inverts the rectangle. Nothing
    // leaves `bounds`: a moved edge stops at it, a move stops where the rectangle touches it, and a
    // handle with no room for the minimum beyond the opposite edge stays on its own side.
    Rect tracked(const Rect& start, TrackerHit hit, Point from, Point to) const;
};

} // namespace vp
