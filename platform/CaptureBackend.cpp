/*
 * Turns a backend name into its value by exact, case-sensitive match, so "X11" gives none.
 */
#include "platform/CaptureSource.h"

namespace vp {

std::optional<CaptureBackend> CaptureBackendNamed(const std::string& name) {
    if (name == "x11")
        return CaptureBackend::X11;
    if (name == "portal")
        return CaptureBackend::Portal;
    return std::nullopt;
}

} // namespace vp
