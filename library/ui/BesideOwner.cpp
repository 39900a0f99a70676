/*
 * Works out a position in desktop coordinates: the centre first, then a place at the owner's side
 * if it is visible, and last a clamp to the desktop.
 */
#include "library/ui/BesideOwner.h"

#include "platform/Desktop.h"

#include <QWidget>

#include <algorithm>

namespace vp {

void MoveBesideOwner(QWidget& window, const QWidget* owner, int width, int height) {
    const Rect desktop = desktopRect();
    int left = desktop.left + (desktop.width() - width) / 2;
    int top = desktop.top + (desktop.height() - height) / 2;
    if (owner != nullptr && owner->isVisible()) {
        const QRect beside = owner->frameGeometry();
        constexpr int kGap = 24; // room for the window manager's frame
        left = beside.left() - kGap - width;
        if (left < desktop.left)
            left = beside.right() + kGap;
        top = beside.top();
    }
    // The inner max keeps clamp's upper bound from falling below its lower one when the window is
    // larger than the desktop.
    window.move(std::clamp(left, desktop.left, std::max(desktop.left, desktop.right - width)),
                std::clamp(top, desktop.top, std::max(desktop.top, desktop.bottom - height)));
}

} // namespace vp
