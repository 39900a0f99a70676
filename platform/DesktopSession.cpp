/*
 * Turns environment variables and arguments into a window platform and a capture backend, then
 * sorts Qt's platform name into a window system. DesktopSessionFor reads only the struct it is
 * given, and leaves `windows` at Other.
 */
#include "platform/DesktopSession.h"

#include <cstdlib>
#include <cstring>

namespace vp {

namespace {

bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

} // namespace

DesktopEnvironment ProcessDesktopEnvironment(int argc, char** argv) {
    DesktopEnvironment environment;
    environment.sessionType = std::getenv("XDG_SESSION_TYPE");
    environment.waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    environment.x11Display = std::getenv("DISPLAY");
    environment.userPlatform = std::getenv("QT_QPA_PLATFORM");
    environment.captureOverride = std::getenv("VORPLEX_CAPTURE");
    // Stops one short of the end so that a value always follows the option; with argc 0 nothing is
    // read.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            environment.userPlatform = argv[i + 1];
    }
    return environment;
}

DesktopSession DesktopSessionFor(const DesktopEnvironment& environment) {
    const bool wayland = (environment.sessionType != nullptr &&
                          std::strcmp(environment.sessionType, "wayland") == 0) ||
                         isSet(environment.waylandDisplay);
    DesktopSession session;
    if (wayland) {
        session.capture = CaptureBackend::Portal;
        // The order matters: a platform the user named wins even when an X display is there.
        if (isSet(environment.userPlatform))
            session.windowPlatform = WindowPlatform::UserChoice;
        else if (isSet(environment.x11Display))
            session.windowPlatform = WindowPlatform::XWayland;
        else
            session.windowPlatform = WindowPlatform::NativeWayland;
    }
    // Applied last, so it overrides either kind of session; a name that gives no backend leaves
    // the choice above, and the window platform never changes.
    if (environment.captureOverride != nullptr) {
        if (const auto named = CaptureBackendNamed(environment.captureOverride))
            session.capture = *named;
    }
    return session;
}

WindowSystem WindowSystemNamed(std::string_view qtPlatformName) {
    if (qtPlatformName == "xcb")
        return WindowSystem::X11;
    // The prefix also takes variants such as "wayland-egl".
    if (qtPlatformName.starts_with("wayland"))
        return WindowSystem::Wayland;
    return WindowSystem::Other;
}

} // namespace vp
