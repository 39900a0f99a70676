#include "gifmaking/GifDelayPlan.h"

#include <algorithm>

namespace vp {

uint32_t GifDelayPlan::nextCs(int32_t durationMs) {
    // A frame longer than the field holds is cut here, so that no later frame pays it back.
    const int32_t lasted = std::clamp(durationMs, 0, int32_t(kMostCs) * 10);
    m_durationMs += uint64_t(lasted);
    const uint64_t totalCs = (m_durationMs + 5) / 10;
    uint64_t delayCs = totalCs > m_givenCs ? totalCs - m_givenCs : 0;
    if (lasted > 0)
        delayCs = std::max<uint64_t>(delayCs, kLeastCs);
    delayCs = std::min<uint64_t>(delayCs, kMostCs);
    m_givenCs += delayCs;
    return uint32_t(delayCs);
}

} // namespace vp
