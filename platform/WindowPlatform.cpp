/*
 * Picks the window platform from four strings, testing for a Wayland session first, then for a
 * platform named by the user, then for an X display.
 */
#include "platform/WindowPlatform.h"

#include <cstring>

namespace vp {

namespace {

// A variable that is set but empty counts as unset.
bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

} // namespace

WindowPlatform ChooseWindowPlatform(const char* sessionType, const char* waylandDisplay,
                                    const char* x11Display, const char* userPlatform) {
    const bool wayland = (sessionType != nullptr && std::strcmp(sessionType, "wayland") == 0) ||
                         isSet(waylandDisplay);
    if (!wayland)
        return WindowPlatform::X11Session;
    if (isSet(userPlatform))
        return WindowPlatform::UserChoice;
    return isSet(x11Display) ? WindowPlatform::XWayland : WindowPlatform::NativeWayland;
}

} // namespace vp
