// Which of Qt's platforms the program's windows run on. The panel, the red frame, the toolbar and
// the picker place themselves on the screen and stay above other windows; a native Wayland
// window can do neither, while an X11 window under XWayland can. So on a Wayland session with
// XWayland the windows are X11 windows, and only the pictures come through the desktop's
// screen-cast portal. Decided before the application object exists; no Qt. Any thread.
#pragma once

namespace vp {

enum class WindowPlatform {
    X11Session,    // not a Wayland session: Qt's own choice, which is X11
    UserChoice,    // the user named a platform (QT_QPA_PLATFORM or -platform): left alone
    XWayland,      // a Wayland session with an X display: the windows go to XWayland
    NativeWayland, // a Wayland session without XWayland: native windows, no placed frame
};

// The choice from the session type, WAYLAND_DISPLAY, DISPLAY (set by a Wayland desktop that runs
// XWayland) and the user's platform, any of them null when unset. A Wayland session is one whose
// XDG_SESSION_TYPE is "wayland" or that exports WAYLAND_DISPLAY.
WindowPlatform ChooseWindowPlatform(const char* sessionType, const char* waylandDisplay,
                                    const char* x11Display, const char* userPlatform);

// The platform list handed to Qt for XWayland: X11 first, and the native Wayland platform should
// the X display refuse the connection, so the program still starts.
inline constexpr const char* kXWaylandPlatforms = "xcb;wayland";

} // namespace vp
