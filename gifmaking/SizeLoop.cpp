#include "gifmaking/SizeLoop.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace vp {

SizeLoop::SizeLoop(const SizePlanInput& input, std::string gifPath)
    : m_input(input), m_planner(input), m_gifPath(std::move(gifPath)),
      m_asidePath(m_gifPath + ".fit") {}

SizeLoop::~SizeLoop() {
    dropAside();
}

SizeStep SizeLoop::first() {
    ::unlink(m_asidePath.c_str());
    m_step = m_planner.first();
    return m_step;
}

uint32_t SizeLoop::targetWidth(const SizeStep& step) const {
    const bool ownSize =
        step.boxWidth == m_input.frameWidth && step.boxHeight == m_input.frameHeight;
    return ownSize ? 0 : step.boxWidth;
}

uint32_t SizeLoop::targetHeight(const SizeStep& step) const {
    return targetWidth(step) == 0 ? 0 : step.boxHeight;
}

SizeStep SizeLoop::next(bool written, double elapsedMs) {
    m_lastBytes = written ? MeasureFile(m_gifPath) : 0;
    const int32_t pass = static_cast<int32_t>(m_planner.passes().size());
    m_step = m_planner.next(SizePass{m_step.boxWidth, m_step.boxHeight, m_lastBytes, elapsedMs});
    switch (m_step.verdict) {
    case SizeVerdict::Finished:
        if (m_planner.keptPass() == pass)
            dropAside();
        else if (!restoreAside())
            m_step.verdict = SizeVerdict::Unmeasurable;
        break;
    case SizeVerdict::Shrink:
        if (m_planner.keepAside()) {
            dropAside();
            m_aside = std::rename(m_gifPath.c_str(), m_asidePath.c_str()) == 0;
        }
        break;
    case SizeVerdict::Unmeasurable:
    case SizeVerdict::TooSmall:
        dropAside(); // nothing below the limit was kept: the planner ends on its best fit
        break;
    }
    return m_step;
}

void SizeLoop::abandon() {
    restoreAside();
}

bool SizeLoop::restoreAside() {
    if (m_aside)
        m_aside = std::rename(m_asidePath.c_str(), m_gifPath.c_str()) != 0;
    return !m_aside;
}

void SizeLoop::dropAside() {
    if (m_aside)
        ::unlink(m_asidePath.c_str());
    m_aside = false;
}

} // namespace vp
