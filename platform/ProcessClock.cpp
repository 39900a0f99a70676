#include "platform/ProcessClock.h"

#include "platform/qt/SystemClock.h"

#include <atomic>

namespace vp {

namespace {
// Read by any thread that asks for the time; installed and removed by tests between their cases.
std::atomic<ProcessClock*> g_installed{nullptr};
} // namespace

ProcessClock& processClock() {
    if (ProcessClock* installed = g_installed.load(std::memory_order_acquire)) {
        return *installed;
    }
    static SystemClock systemClock;
    return systemClock;
}

void setProcessClock(ProcessClock* clock) {
    g_installed.store(clock, std::memory_order_release);
}

} // namespace vp
