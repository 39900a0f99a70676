#include "recording/ui/PortalParentOf.h"

#include "platform/stream/PortalResults.h"

#include <QWidget>

namespace vp {

std::string PortalParentOf(const QWidget* window, const DesktopSession& desktop) {
    if (window == nullptr || !window->isVisible())
        return {};
    if (desktop.x11Windows()) {
        // On the xcb platform a top-level widget's window id is its X window.
        return PortalParentWindow(
            {PortalParent::Kind::X11, uint64_t(window->window()->winId()), {}});
    }
    // A native Wayland window is named through xdg-foreign (zxdg_exporter_v2), which Qt 6.4
    // does not offer: neither its public native interfaces nor QWaylandWindow export a surface,
    // and binding the protocol ourselves would need Qt's private Wayland headers. No name is
    // then better than a wrong one: the portal shows its dialog untied.
    return {};
}

} // namespace vp
