// The small information box of the region picker that follows the pointer while the left button
// is down: where it goes and its six lines. Values; any thread.
#pragma once

#include "platform/Geometry.h"
#include "platform/ShownText.h"

#include <array>
#include <string>

namespace vp {

// The box `width` wide and six `lineHeight`s high, its lower-left corner 3 pixels right of and
// above the pointer; left of the pointer where it would reach the screen's right edge, below it
// where its top would be at -3 or higher.
Rect InfoBoxRect(Point pointer, int width, int lineHeight, int screenWidth);

// The captions of lines 0, 2 and 4, in Chinese marked for translation in the context "Recording".
inline constexpr std::array<const char*, 3> kInfoBoxCaptions = {
    VP_TRANSLATE_NOOP("Recording", "顶点位置"),
    VP_TRANSLATE_NOOP("Recording", "矩形大小"),
    VP_TRANSLATE_NOOP("Recording", "光标坐标"),
};
// The box is as wide as its widest caption followed by this.
inline constexpr const char* kInfoBoxCaptionMargin = "  ";

// The six lines: the rectangle's top-left, its size and the pointer, each under its caption.
std::array<std::string, 6> InfoBoxLines(const Rect& rectangle, Point pointer);

} // namespace vp
