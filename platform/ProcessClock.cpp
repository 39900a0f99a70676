#include "platform/ProcessClock.h"

#include "platform/qt/SystemClock.h"

namespace vp {

namespace {
ProcessClock* g_installed = nullptr;
} // namespace

ProcessClock& processClock() {
    if (g_installed) {
        return *g_installed;
    }
    static SystemClock systemClock;
    return systemClock;
}

void setProcessClock(ProcessClock* clock) {
    g_installed = clock;
}

} // namespace vp
