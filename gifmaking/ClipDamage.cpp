/*
 * Passes damage reports to a handler held in an atomic pointer.
 */
#include "gifmaking/ClipDamage.h"

#include <atomic>

namespace vp {

namespace {
std::atomic<ClipDamageHandler> g_handler{nullptr};
}

ClipDamageHandler SetClipDamageHandler(ClipDamageHandler handler) {
    return g_handler.exchange(handler, std::memory_order_acq_rel);
}

void ReportClipDamage(ClipDamage damage) {
    // Loaded once: a swap to nullptr cannot come between the test and the call.
    if (ClipDamageHandler handler = g_handler.load(std::memory_order_acquire))
        handler(damage);
}

} // namespace vp
