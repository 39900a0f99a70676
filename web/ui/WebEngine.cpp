#include "web/ui/WebEngine.h"

#include "web/ui/ShareScheme.h"

#include <QQuickWindow>

#include <unistd.h>

#include <cstdlib>

namespace vp {

namespace {
bool g_started = false;
bool g_setGlIntegration = false;
constexpr const char* kGlIntegration = "QT_XCB_GL_INTEGRATION";
} // namespace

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

void ChooseSoftwareRendering() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (std::getenv(kGlIntegration) == nullptr) {
        // Read by the X11 platform when the application object makes its first context.
        ::setenv(kGlIntegration, "none", 1);
        g_setGlIntegration = true;
    }
}

void SoftwareRenderingChosen() {
    if (g_setGlIntegration)
        ::unsetenv(kGlIntegration);
    g_setGlIntegration = false;
}

} // namespace vp
