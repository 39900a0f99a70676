#include "web/ui/WebEngine.h"

#include "web/ui/ShareScheme.h"

#include <unistd.h>

#include <cstdlib>

namespace vp {

namespace {
bool g_started = false;
}

void PrepareWebEngine() {
    if (g_started)
        return;
    g_started = true;
    // The engine reads this when its first profile is made, which is after this call.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    RegisterShareScheme();
}

bool WebEngineStarted() {
    return g_started;
}

} // namespace vp
