// Which desktop the program runs on: the platform asked of Qt for the windows, where the pictures
// come from, and what the windows turned out to be. The program's main decides it once, from the
// environment before the application object exists and from Qt's platform after, and hands it to
// the windows that behave differently on it; nothing else asks the environment again. No Qt.
#pragma once

#include "platform/CaptureSource.h"

#include <string_view>

namespace vp {

// The panel, the red frame, the toolbar and the picker place themselves on the screen and stay
// above other windows; a native Wayland window can do neither, while an X11 window under XWayland
// can. So on a Wayland session with XWayland the windows are X11 windows, and only the pictures
// come through the desktop's screen-cast portal.
enum class WindowPlatform {
    X11Session,    // not a Wayland session: Qt's own choice, which is X11
    UserChoice,    // the user named a platform (QT_QPA_PLATFORM or -platform): left alone
    XWayland,      // a Wayland session with an X display: the windows go to XWayland
    NativeWayland, // a Wayland session without XWayland: native windows, no placed frame
};

// What Qt made the windows: X windows (which the X server can be asked about), native Wayland
// windows, or neither (the offscreen platform of the tests, or any other).
enum class WindowSystem { X11, Wayland, Other };

// The process environment the decision reads, each entry null when unset.
struct DesktopEnvironment {
    const char* sessionType = nullptr;     // XDG_SESSION_TYPE
    const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
    const char* x11Display = nullptr;      // DISPLAY, set by a Wayland desktop that runs XWayland
    const char* userPlatform = nullptr;    // QT_QPA_PLATFORM, or a -platform argument
    const char* captureOverride = nullptr; // VORPLEX_CAPTURE: "x11" or "portal"
};

struct DesktopSession {
    WindowPlatform windowPlatform = WindowPlatform::X11Session;
    CaptureBackend capture = CaptureBackend::X11;
    // Known once the application object exists; Other until then.
    WindowSystem windows = WindowSystem::Other;

    bool nativeWaylandWindows() const { return windows == WindowSystem::Wayland; }
    bool x11Windows() const { return windows == WindowSystem::X11; }
    // The pictures come through the portal while the windows are X windows: the frame and the
    // picker work in XWayland's pixels, which the stream's are mapped from.
    bool portalUnderXWayland() const {
        return capture == CaptureBackend::Portal && windows == WindowSystem::X11;
    }
};

// The environment of this process; the last `-platform NAME` among the arguments wins over
// QT_QPA_PLATFORM, as it does for Qt. Pass argc 0 where there is no Qt command line.
DesktopEnvironment ProcessDesktopEnvironment(int argc, char** argv);

// The session before Qt starts. A Wayland session is one whose XDG_SESSION_TYPE is "wayland" or
// that exports a non-empty WAYLAND_DISPLAY. The pictures come from the portal on a Wayland session
// and from the X server otherwise, unless the override names a backend; DISPLAY decides nothing
// for them, since it is set under XWayland too, whose root window shows only X11 programs.
DesktopSession DesktopSessionFor(const DesktopEnvironment& environment);

// Qt's platform name ("xcb", "wayland", "wayland-egl", "offscreen") as the kind of window it makes.
WindowSystem WindowSystemNamed(std::string_view qtPlatformName);

// The platform list handed to Qt for XWayland: X11 first, and the native Wayland platform should
// the X display refuse the connection, so the program still starts.
inline constexpr const char* kXWaylandPlatforms = "xcb;wayland";

} // namespace vp
