// The arithmetic of the red region frame and of the toolbar that follows it: which part of the
// frame the pointer is over, the corner squares that take the mouse back, a corner drag with the
// opposite corner fixed, and where the toolbar goes. Plain values; any thread.
#pragma once

#include "platform/Geometry.h"

namespace vp {

enum class FrameHit { TopLeft, TopRight, BottomLeft, BottomRight, Transparent };

struct Borders {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// What the pointer at `p` is over on a frame with window rectangle `window`: a corner (the
// corner squares reach `cornerSize` pixels in, edges included) while the frame is editable,
// anything else lets the mouse through.
FrameHit FrameHitTest(const Rect& window, Point p, int cornerSize, bool editable);

// Whether `p` lies in one of the four cornerSize x cornerSize squares at the corners of `window`
// (left and top edges inside, right and bottom edges outside).
bool InCornerSquare(const Rect& window, Point p, int cornerSize);

// The inside of the frame: the rectangle less the border widths.
Rect ShrinkByBorders(const Rect& r, const Borders& b);
Rect GrowByBorders(const Rect& r, const Borders& b);

// The rectangle while `corner` of `start` is dragged by `moved` pixels: the opposite corner stays,
// and the size never drops below minWidth x minHeight (the dragged edges stop instead).
Rect DragCorner(const Rect& start, FrameHit corner, Point moved, int minWidth, int minHeight);

// The toolbar's top-left: right-aligned 2 pixels in from the frame's right edge and 2 pixels below
// the frame. When a full-screen program has the foreground, or when below the frame any of the
// toolbar would leave `screen` (a whole-screen frame, a region near an edge), it goes 2 pixels
// inside the frame's lower right corner instead, kept on the screen, so the countdown and the way
// to stop stay in sight. An empty `screen` (none known) checks nothing.
Point ToolbarPosition(const Rect& frame, int toolbarWidth, int toolbarHeight,
                      bool foregroundCoversDesktop, const Rect& screen);

} // namespace vp
