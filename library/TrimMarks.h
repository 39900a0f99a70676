// The trim choice over a work's frames, made without a window: the start and end handles, the
// current frame, a selection (a click selects one frame and anchors it, a shift-click stretches
// the selection from the anchor), frames marked to be dropped, and the request that hands the
// choice to saving. Times are those the work's GIF shows, so the request keeps exactly the frames
// marked kept here. Owned and used by one thread (the trim window).
#pragma once

#include "gifmaking/TrimFrames.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vp {

class TrimMarks {
public:
    TrimMarks() = default;
    explicit TrimMarks(std::vector<int32_t> delaysMs) { reset(std::move(delaysMs)); }

    // A new work: every frame in the range, none dropped, the first frame current and selected.
    void reset(std::vector<int32_t> delaysMs);

    int32_t frameCount() const { return static_cast<int32_t>(m_delays.size()); }
    const std::vector<int32_t>& delays() const { return m_delays; }
    // When frame `index` starts (index == frameCount: the work's duration), in milliseconds.
    int64_t startMsOf(int32_t index) const;

    // The handles: the first and the last frame of the range (inclusive). Each is clamped so that
    // start <= end and both lie on a frame.
    int32_t start() const { return m_start; }
    int32_t end() const { return m_end; }
    void setStart(int32_t index);
    void setEnd(int32_t index);

    // The current frame; moving it selects that frame alone, or with `extend` the stretch from the
    // anchor to it.
    int32_t current() const { return m_current; }
    void setCurrent(int32_t index, bool extend = false);
    void click(int32_t index) { setCurrent(index, false); }
    void shiftClick(int32_t index) { setCurrent(index, true); }
    int32_t selectionFirst() const { return std::min(m_anchor, m_current); }
    int32_t selectionLast() const { return std::max(m_anchor, m_current); }
    bool isSelected(int32_t index) const;

    // Delete: drops the selected frames, or brings them back when every one is dropped already.
    void toggleDropSelected();
    bool isDropped(int32_t index) const;
    bool isInRange(int32_t index) const { return index >= m_start && index <= m_end; }

    // What saving keeps: the frames SelectKeptFrames gives for request(), in order.
    bool isKept(int32_t index) const;
    const std::vector<KeptFrame>& kept() const { return m_kept; }
    bool anyKept() const { return !m_kept.empty(); }
    int64_t keptDurationMs() const;
    // The range as times (kWorkEndMs when it ends with the work) and the dropped frames inside it
    // as stretches, neighbours joined into one.
    TrimRequest request() const;

private:
    static int32_t clamp(int32_t index, int32_t low, int32_t high);
    void update();

    std::vector<int32_t> m_delays;
    std::vector<int64_t> m_starts; // frameCount + 1 entries
    std::vector<bool> m_dropped;
    std::vector<bool> m_kept01;
    std::vector<KeptFrame> m_kept;
    int32_t m_start = 0;
    int32_t m_end = -1;
    int32_t m_current = 0;
    int32_t m_anchor = 0;
};

} // namespace vp
