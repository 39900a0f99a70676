// The small information box of the region picker that follows the pointer while the left button
// is down: where it goes and its six lines. Values; any thread.
#pragma once

#include "platform/Geometry.h"

#include <array>
#include <string>

namespace vp {

// The box `width` wide and six `lineHeight`s high, its lower-left corner 3 pixels right of and
// above the pointer; left of the pointer where it would reach the screen's right edge, below it
// where its top would be at -3 or higher.
Rect InfoBoxRect(Point pointer, int width, int lineHeight, int screenWidth);

// The six lines: the rectangle's top-left, its size and the pointer, each under its caption.
std::array<std::string, 6> InfoBoxLines(const Rect& rectangle, Point pointer);

// The text whose width is the box's width.
inline constexpr const char* kInfoBoxWidthText = "顶点位置  ";

} // namespace vp
