#include "app/ui/DisplayLoss.h"

#include "platform/x11/XlibConnectionLoss.h"

#include <QString>
#include <QtGlobal>

#include <mutex>

#include <unistd.h>

namespace vp {

namespace {
void (*g_saveSettings)() = nullptr;
QtMessageHandler g_previousHandler = nullptr;

[[noreturn]] void endForLostDisplay() {
    // The first thread to find the loss ends the process; another one waits here for that. The
    // same thread may come back while saving, hence recursive.
    static std::recursive_mutex ending;
    ending.lock();
    static bool saving = false;
    if (!saving && g_saveSettings) {
        saving = true;
        g_saveSettings();
    }
    ::_exit(0);
}

// Qt says so in a warning of its xcb platform just before it calls exit(1): the only moment left.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        endForLostDisplay();
}
} // namespace

void EndCleanlyWhenTheDisplayIsLost(void (*saveSettings)()) {
    g_saveSettings = saveSettings;
    OnXlibConnectionLost(endForLostDisplay);
    g_previousHandler = qInstallMessageHandler(onQtMessage);
}

} // namespace vp
