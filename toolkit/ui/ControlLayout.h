// The arithmetic of the dark controls, kept in plain values: fitting a sprite frame into a bar,
// placing a tooltip on the desktop, and the tab strip's layout, hit tests and title cutting.
// Pure functions; any thread.
#pragma once

#include "platform/Geometry.h"

#include <string>
#include <string_view>

namespace vp {

struct FrameSize {
    double width = 0;
    double height = 0;
};

// A frame scaled down (never up) to fit (boxWidth - inset) x (boxHeight - inset), keeping its
// proportions: limited by the width first, then by the height.
FrameSize fitFrame(double frameWidth, double frameHeight, int boxWidth, int boxHeight, int inset);

// The top-left of a tooltip window of the size: 20 pixels below the pointer, moved left or up
// where it would cross the desktop's right or bottom edge.
Point tooltipPosition(Point pointer, int width, int height, const Rect& desktop);

namespace tabstrip {

constexpr int kHeight = 30;       // the strip window; pages start one pixel below it
constexpr int kLeftMargin = 2;    // before the first tab slot
constexpr int kReserveRight = 40; // kept free at the right of the last tab
constexpr int kMaxTabWidth = 120;
constexpr int kTabTop = 2;
constexpr int kCloseBoxSize = 17;
constexpr int kCloseHitGrow = 4;   // the close box answers the pointer this far around it
constexpr int kTitleByteWidth = 6; // pixels a title byte is allowed

// The width of each tab: (client width - 42) / pages, the dividend at least 1, the result at most
// 120 and at least 1 (1 with no pages).
int tabWidth(int clientWidth, int pageCount);
// Tab `index`: from its slot's left + 1 to the slot's right, rows 2 to 28 (to 29 when selected,
// covering the strip's bottom line).
Rect tabRect(int index, int tabWidth, bool selected);
Rect closeBoxRect(int index, int tabWidth);
inline Rect closeHitRect(int index, int tabWidth) {
    return closeBoxRect(index, tabWidth).inflated(kCloseHitGrow);
}
Rect titleBox(int index, int tabWidth, bool selected);
// The most title bytes a tab shows; 3 or less shows no title.
int titleLimit(int tabWidth);
// The title as shown with `limit` bytes: unchanged when it fits, else whole UTF-8 characters from
// the start until at least limit - 3 bytes are taken, followed by "..."; empty for a limit of 3
// or less.
std::string cutTitle(std::string_view title, int limit);
// The tab under a point, or -1: index = (x - 2) / width, counted when it names a page and y is
// above 30 (at most 29 for a button release, which is the same on whole pixels).
int hitIndex(Point p, int tabWidth, int pageCount);

} // namespace tabstrip

} // namespace vp
