/*
 * Cuts a fraction down to whole percents (0.426 becomes 42), capped at 99, and tells the sink only
 * of increases; finished() adds 100.
 */
#include "gifmaking/ExportProgress.h"

#include <algorithm>

namespace vp {

void ExportProgress::report(double fraction) {
    const int32_t percent = std::clamp(static_cast<int32_t>(fraction * 100.0), 0, 99);
    if (percent <= m_shown)
        return;
    m_shown = percent;
    if (m_sink)
        m_sink(percent);
}

void ExportProgress::finished() {
    if (m_shown == 100)
        return;
    m_shown = 100;
    if (m_sink)
        m_sink(100);
}

} // namespace vp
