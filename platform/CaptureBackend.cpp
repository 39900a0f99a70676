/*
 * Settles the capture backend from three strings in a fixed order: a recognised override, then the
 * session type, then the Wayland display, with X11 as the fallback. The overload without arguments
 * only feeds this decision from the environment.
 */
#include "platform/CaptureSource.h"

#include <cstdlib>

namespace vp {

std::optional<CaptureBackend> CaptureBackendNamed(const std::string& name) {
    if (name == "x11")
        return CaptureBackend::X11;
    if (name == "portal")
        return CaptureBackend::Portal;
    return std::nullopt;
}

CaptureBackend ChooseCaptureBackend(const char* sessionType, const char* waylandDisplay,
                                    const char* override) {
    if (override != nullptr) {
        // An unrecognised name, such as "X11" in capitals, falls through to the session checks
        // below.
        if (const auto named = CaptureBackendNamed(override))
            return *named;
    }
    if (sessionType != nullptr && std::string(sessionType) == "wayland")
        return CaptureBackend::Portal;
    if (waylandDisplay != nullptr && *waylandDisplay != '\0')
        return CaptureBackend::Portal;
    return CaptureBackend::X11;
}

CaptureBackend ChooseCaptureBackend() {
    return ChooseCaptureBackend(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
                                std::getenv("VORPLEX_CAPTURE"));
}

} // namespace vp
