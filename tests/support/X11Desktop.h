// The desktop of the tests that run on the private X display: X windows, and the pictures from
// the X server, as on an X11 session. Handed to the windows those tests make, in place of the
// decision the program's main takes from its environment.
#pragma once

#include "platform/DesktopSession.h"

namespace vp::testing {

inline DesktopSession X11Desktop() {
    return {WindowPlatform::X11Session, CaptureBackend::X11, WindowSystem::X11};
}

} // namespace vp::testing
