/*
 * Computes on plain rectangles and points, keeping no state between calls. Two tests tell whether
 * a point is at a corner of the frame, two inverse functions convert between the frame's outer and
 * inner rectangle, and the rest resize the frame and place the toolbar beside it. y grows
 * downwards.
 */
#include "recording/FrameGeometry.h"

#include <algorithm>
#include <iterator>

namespace vp {

FrameHit FrameHitTest(const Rect& w, Point p, int a, bool editable) {
    if (!editable) {
        return FrameHit::Transparent;
    }
    // Both edges of each band count: with right = 100 and a = 10, x = 90 is already in the right
    // band. There is no outer limit, so a point beyond the window still matches.
    const bool left = p.x <= w.left + a;
    const bool right = p.x >= w.right - a;
    const bool top = p.y <= w.top + a;
    const bool bottom = p.y >= w.bottom - a;
    // On a window so small that the bands overlap, the first match wins, top left before the
    // others.
    if (left && top) {
        return FrameHit::TopLeft;
    }
    if (right && top) {
        return FrameHit::TopRight;
    }
    if (left && bottom) {
        return FrameHit::BottomLeft;
    }
    if (right && bottom) {
        return FrameHit::BottomRight;
    }
    return FrameHit::Transparent;
}

bool InCornerSquare(const Rect& w, Point p, int a) {
    const Rect squares[] = {
        Rect::fromSize(w.left, w.top, a, a),
        Rect::fromSize(w.right - a, w.top, a, a),
        Rect::fromSize(w.left, w.bottom - a, a, a),
        Rect::fromSize(w.right - a, w.bottom - a, a, a),
    };
    return std::any_of(std::begin(squares), std::end(squares),
                       [p](const Rect& square) { return square.contains(p); });
}

Rect ShrinkByBorders(const Rect& r, const Borders& b) {
    return {r.left + b.left, r.top + b.top, r.right - b.right, r.bottom - b.bottom};
}

Rect GrowByBorders(const Rect& r, const Borders& b) {
    return {r.left - b.left, r.top - b.top, r.right + b.right, r.bottom + b.bottom};
}

// Works from the rectangle at the start of the drag, so `moved` is the whole distance since then,
// not the last step.
Rect DragCorner(const Rect& start, FrameHit corner, Point moved, int minWidth, int minHeight) {
    Rect r = start;
    switch (corner) {
    case FrameHit::TopLeft:
        // The fixed right edge limits the left one: from 100 to 300 with minWidth 50, a move of
        // 220 asks for 320 but stops at 250.
        r.left = std::min(start.left + moved.x, r.right - minWidth);
        r.top = std::min(start.top + moved.y, r.bottom - minHeight);
        break;
    case FrameHit::TopRight:
        r.right = std::max(start.right + moved.x, r.left + minWidth);
        r.top = std::min(start.top + moved.y, r.bottom - minHeight);
        break;
    case FrameHit::BottomLeft:
        r.left = std::min(start.left + moved.x, r.right - minWidth);
        r.bottom = std::max(start.bottom + moved.y, r.top + minHeight);
        break;
    case FrameHit::BottomRight:
        r.right = std::max(start.right + moved.x, r.left + minWidth);
        r.bottom = std::max(start.bottom + moved.y, r.top + minHeight);
        break;
    case FrameHit::Transparent:
        break;
    }
    return r;
}

Point ToolbarPosition(const Rect& frame, int toolbarWidth, int toolbarHeight,
                      bool foregroundCoversDesktop, const Rect& screen) {
    const Point below{frame.right - toolbarWidth - 2, frame.bottom + 2};
    if (screen.isEmpty()) {
        return foregroundCoversDesktop ? Point{below.x, frame.bottom - toolbarHeight - 2} : below;
    }
    const Rect belowRect = Rect::fromSize(below.x, below.y, toolbarWidth, toolbarHeight);
    const bool belowOnScreen = belowRect.left >= screen.left && belowRect.top >= screen.top &&
                               belowRect.right <= screen.right && belowRect.bottom <= screen.bottom;
    if (!foregroundCoversDesktop && belowOnScreen) {
        return below;
    }
    // A frame narrower than the toolbar, or one reaching past the screen, would still push the
    // corner place off it: the screen's edges win (left and top last, should it be the smaller).
    const int x = std::max(screen.left, std::min(below.x, screen.right - toolbarWidth));
    // With a screen from 0 to 1080, a frame bottom at 1080 and a toolbar 30 high, this gives
    // min(1048, 1050) = 1048.
    const int y = std::max(
        screen.top, std::min(frame.bottom - toolbarHeight - 2, screen.bottom - toolbarHeight));
    return {x, y};
}

} // namespace vp
