// The portal's name for one of the program's windows, so the desktop's sharing dialog opens tied
// to it (above it, and above a full-screen program that has the focus) instead of anywhere.
// User-interface thread only.
#pragma once

#include "platform/DesktopSession.h"

#include <string>

class QWidget;

namespace vp {

// "x11:<XID>" for an X window (XWayland's included); empty for no window, one not yet on the
// screen, or a native Wayland one (see the definition).
std::string PortalParentOf(const QWidget* window, const DesktopSession& desktop);

} // namespace vp
