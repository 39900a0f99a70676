/*
 * Computes positions and sizes for the bar, the tooltip and the tab strip from plain numbers,
 * keeping no state between calls. For the strip, the result of tabWidth feeds the tab, close box,
 * title box and hit test, so painting and clicks agree only when they use the same width.
 * titleLimit turns that width into the byte limit cutTitle takes.
 */
#include "toolkit/ui/ControlLayout.h"

#include <algorithm>

namespace vp {

FrameSize fitFrame(double frameWidth, double frameHeight, int boxWidth, int boxHeight, int inset) {
    const double availableWidth = boxWidth - inset, availableHeight = boxHeight - inset;
    FrameSize size{frameWidth, frameHeight};
    // A 200 x 100 frame in a 104 x 34 box with inset 4 has 100 x 30 available: the width step
    // gives 100 x 50, the height step then 60 x 30.
    if (size.width > availableWidth && size.width > 0) {
        size.height = size.height * availableWidth / size.width;
        size.width = availableWidth;
    }
    if (size.height > availableHeight && size.height > 0) {
        size.width = size.width * availableHeight / size.height;
        size.height = availableHeight;
    }
    return size;
}

Point tooltipPosition(Point pointer, int width, int height, const Rect& desktop) {
    Point p{pointer.x, pointer.y + 20};
    if (p.x + width > desktop.right) {
        p.x = desktop.right - width;
    }
    if (p.y + height > desktop.bottom) {
        p.y = desktop.bottom - height;
    }
    return p;
}

namespace tabstrip {

int tabWidth(int clientWidth, int pageCount) {
    if (pageCount <= 0) {
        return 1;
    }
    // A client width of 442 gives 80 for 5 pages; for 2 pages it gives 200, which is cut to 120.
    const int width = std::max(clientWidth - kLeftMargin - kReserveRight, 1) / pageCount;
    // More pages than pixels would give 0, and the hit test divides by the width.
    return std::clamp(width, 1, kMaxTabWidth);
}

Rect tabRect(int index, int tabWidth, bool selected) {
    return {index * tabWidth + kLeftMargin + 1, kTabTop, (index + 1) * tabWidth + kLeftMargin,
            selected ? kHeight : kHeight - 1};
}

Rect closeBoxRect(int index, int tabWidth) {
    // Tab 1 at width 80 runs from x = 83 to 162, and its close box from 142 to 159.
    const int right = (index + 1) * tabWidth + kLeftMargin - 3;
    const int top = kTabTop + (0 - 1 - kCloseBoxSize - 2 + kHeight) / 2; // 7, selected or not
    return {right - kCloseBoxSize, top, right, top + kCloseBoxSize};
}

Rect titleBox(int index, int tabWidth, bool selected) {
    const Rect tab = tabRect(index, tabWidth, selected);
    const int left = tab.left + 8;
    // Ends 6 pixels before the close box: for tab 1 at width 80 the title runs from 91 to 136.
    return {left, tab.top, left + tabWidth - 35, tab.bottom};
}

int titleLimit(int tabWidth) {
    return (tabWidth - 35) / kTitleByteWidth;
}

namespace {

// The length of the UTF-8 character starting with `lead`; a stray continuation byte counts alone.
size_t characterLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

} // namespace

std::string cutTitle(std::string_view title, int limit) {
    // Also catches the negative limits titleLimit gives for very narrow tabs, which would become
    // huge as size_t.
    if (limit <= 3) {
        return {};
    }
    if (title.size() <= static_cast<size_t>(limit)) {
        return std::string(title);
    }
    const size_t keep = static_cast<size_t>(limit - 3);
    size_t taken = 0;
    // The last character may pass keep: limit 7 gives keep 4, so 3-byte characters take 6 bytes, 9
    // with the dots.
    while (taken < keep && taken < title.size()) {
        // The cap covers a title that ends in the middle of a character.
        taken += std::min(characterLength(static_cast<unsigned char>(title[taken])),
                          title.size() - taken);
    }
    return std::string(title.substr(0, taken)) + "...";
}

int hitIndex(Point p, int tabWidth, int pageCount) {
    if (tabWidth <= 0 || p.y >= kHeight) {
        return -1;
    }
    // At width 80, x = 0 gives -2 / 80 = 0, so the left margin counts as part of the first tab.
    const int index = (p.x - kLeftMargin) / tabWidth; // truncates toward zero, as it always did
    return index >= 0 && index < pageCount ? index : -1;
}

} // namespace tabstrip

} // namespace vp
