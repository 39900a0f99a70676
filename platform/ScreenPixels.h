// The one place where Qt's logical coordinates meet the X server's pixels. Windows are placed in
// logical coordinates; the screen grabber and every rectangle it records are X pixels. On a
// scaled desktop (Xft.dpi 144, QT_SCALE_FACTOR) the two differ by each screen's device pixel
// ratio; Qt keeps a screen's top-left corner the same in both, so a point maps around it.
// User-interface thread (needs the application's screens).
#pragma once

#include "platform/Geometry.h"

#include <vector>

#include <QPoint>
#include <QPointF>
#include <QRect>

namespace vp {

// A logical point or rectangle (global coordinates) in X pixels, scaled by the ratio of the
// screen that holds the point (the rectangle's top-left); the primary screen where none does.
Point DevicePixelsOf(QPoint logical);
// The X pixel of a pointer event at `logical` (global). Qt hands pointer events over in whole
// logical pixels, which on a scaled desktop miss X pixels (at 1.5, one in three); there the X
// server is asked where the pointer is, and its answer is taken when it agrees with the event.
Point DevicePixelsOfPointer(QPointF logical);
Rect DevicePixelsOf(const QRect& logical);
// An X pixel point or rectangle in logical global coordinates, by the screen whose X pixels hold
// it (the rectangle's top-left); the primary screen where none does.
QPoint LogicalOf(Point device);
QRect LogicalOf(const Rect& device);
// The primary screen in X pixels (the picker and the whole-screen recording use it).
Rect PrimaryScreenPixels();
// Every screen in X pixels: under XWayland, where each monitor lies in the X pixels that the red
// frame and the picker use.
std::vector<Rect> EveryScreenPixels();
// X pixels per logical pixel on the primary screen (1 on an unscaled desktop). A painter scaled by
// its inverse draws in X pixels, so pictures and outlines land on whole X pixels.
double PrimaryScreenPixelRatio();

} // namespace vp
