/*
 * The choice is held as frame indexes, turned into times by request() and read back through
 * SelectKeptFrames, so what is shown as kept comes from the same times that saving receives.
 * Changes to the range or the drops end in update(), which rebuilds the kept frames; moving the
 * current frame needs none, as the selection alone keeps or drops nothing.
 */
#include "library/TrimMarks.h"

namespace vp {

void TrimMarks::reset(std::vector<int32_t> delaysMs) {
    m_delays = std::move(delaysMs);
    // One entry more than there are frames: delays of 100, 0 and 50 give starts 0, 100, 100 and
    // 150, the last being the duration.
    m_starts.assign(m_delays.size() + 1, 0);
    for (size_t i = 0; i < m_delays.size(); ++i)
        m_starts[i + 1] = m_starts[i] + std::max(m_delays[i], 0); // as SelectKeptFrames counts
    m_dropped.assign(m_delays.size(), false);
    m_start = 0;
    // Without frames this is -1, an empty range.
    m_end = frameCount() - 1;
    m_current = 0;
    m_anchor = 0;
    update();
}

int64_t TrimMarks::startMsOf(int32_t index) const {
    if (m_starts.empty())
        return 0;
    return m_starts[static_cast<size_t>(clamp(index, 0, frameCount()))];
}

int32_t TrimMarks::clamp(int32_t index, int32_t low, int32_t high) {
    return std::max(low, std::min(index, high));
}

void TrimMarks::setStart(int32_t index) {
    if (frameCount() == 0)
        return;
    // A handle stops at the other one instead of pushing it along.
    m_start = clamp(index, 0, m_end);
    update();
}

void TrimMarks::setEnd(int32_t index) {
    if (frameCount() == 0)
        return;
    m_end = clamp(index, m_start, frameCount() - 1);
    update();
}

void TrimMarks::setCurrent(int32_t index, bool extend) {
    if (frameCount() == 0)
        return;
    m_current = clamp(index, 0, frameCount() - 1);
    if (!extend)
        m_anchor = m_current;
}

bool TrimMarks::isSelected(int32_t index) const {
    return frameCount() > 0 && index >= selectionFirst() && index <= selectionLast();
}

void TrimMarks::toggleDropSelected() {
    if (frameCount() == 0)
        return;
    // A mixed selection is dropped whole: with one of three frames already dropped, the first call
    // drops all three and the next brings all three back.
    bool allDropped = true;
    for (int32_t i = selectionFirst(); i <= selectionLast(); ++i)
        allDropped = allDropped && m_dropped[static_cast<size_t>(i)];
    for (int32_t i = selectionFirst(); i <= selectionLast(); ++i)
        m_dropped[static_cast<size_t>(i)] = !allDropped;
    update();
}

bool TrimMarks::isDropped(int32_t index) const {
    return index >= 0 && index < frameCount() && m_dropped[static_cast<size_t>(index)];
}

bool TrimMarks::isKept(int32_t index) const {
    return index >= 0 && index < frameCount() && m_kept01[static_cast<size_t>(index)];
}

int64_t TrimMarks::keptDurationMs() const {
    int64_t total = 0;
    for (const KeptFrame& frame : m_kept)
        total += frame.delayMs;
    return total;
}

TrimRequest TrimMarks::request() const {
    TrimRequest request;
    if (frameCount() == 0)
        return request;
    request.fromMs = startMsOf(m_start);
    // The range ends where the next frame starts. With delays 100, 0, 50 and only frame 1 chosen,
    // that gives 100 to 100, so the loop below moves the end to 150 and frame 2 falls inside too.
    request.toMs = m_end == frameCount() - 1 ? kWorkEndMs : startMsOf(m_end + 1);
    // Frames without a delay start with the frame after them and cannot be told apart from it by
    // time: the range then reaches to the next frame that starts later.
    for (int32_t next = m_end + 1; request.toMs != kWorkEndMs && request.toMs <= request.fromMs;
         ++next)
        request.toMs = next >= frameCount() ? kWorkEndMs : startMsOf(next + 1);
    for (int32_t i = m_start; i <= m_end; ++i) {
        if (!m_dropped[static_cast<size_t>(i)])
            continue;
        int32_t last = i;
        while (last + 1 <= m_end && m_dropped[static_cast<size_t>(last + 1)])
            ++last;
        const MsSpan drop{startMsOf(i), startMsOf(last + 1)};
        // The loop's own increment then steps past the stretch just handled.
        i = last;
        if (drop.to <= drop.from)
            continue; // frames that last nothing: nothing to drop by time
        // Stretches can touch in time across a kept frame without a delay: with delays 100, 0, 100
        // and frames 0 and 2 dropped, 0 to 100 and 100 to 200 become 0 to 200.
        if (!request.drops.empty() && request.drops.back().to == drop.from)
            request.drops.back().to = drop.to;
        else
            request.drops.push_back(drop);
    }
    return request;
}

void TrimMarks::update() {
    // Cleared first, so a request that selects nothing leaves no frame marked as kept from before.
    m_kept.clear();
    m_kept01.assign(m_delays.size(), false);
    if (frameCount() == 0)
        return;
    TrimSelection selection = SelectKeptFrames(m_delays, request());
    if (!selection.ok())
        return;
    m_kept = std::move(selection.frames);
    for (const KeptFrame& frame : m_kept)
        m_kept01[static_cast<size_t>(frame.index)] = true;
}

} // namespace vp
