// The kind of window the running application object makes, for a program's main to complete its
// DesktopSession with once Qt has chosen its platform. User-interface thread, after the
// application object exists.
#pragma once

#include "platform/DesktopSession.h"

namespace vp {

WindowSystem QtWindowSystem();

} // namespace vp
