/*
 * Places the picker's information box beside the pointer, flipping it horizontally and vertically
 * on its own, and formats its caption and value lines in alternation.
 */
#include "recording/PickerInfoBox.h"

#include <cstdio>

namespace vp {

namespace {

std::string pair(int a, int b) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d)", a, b);
    return text;
}

} // namespace

Rect InfoBoxRect(Point pointer, int width, int lineHeight, int screenWidth) {
    const int height = 6 * lineHeight;
    Rect box{pointer.x + 3, pointer.y - 3 - height, pointer.x + 3 + width, pointer.y - 3};
    if (pointer.x + width >= screenWidth) {
        box.right = pointer.x - 3;
        box.left = box.right - width;
    }
    if (box.top <= -3) {
        box.top = pointer.y + 3;
        box.bottom = box.top + height;
    }
    return box;
}

std::array<std::string, 6> InfoBoxLines(const Rect& rectangle, Point pointer) {
    return {kInfoBoxCaptions[0], pair(rectangle.left, rectangle.top),
            kInfoBoxCaptions[1], pair(rectangle.width(), rectangle.height()),
            kInfoBoxCaptions[2], pair(pointer.x, pointer.y)};
}

} // namespace vp
