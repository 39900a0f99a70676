/*
 * Works out which frames a trim keeps from the frames' delays alone. The range and then the
 * dropped stretches are checked first, and the first fault ends the call with its error and no
 * frames. A single walk then adds up the delays to get each frame's start and tests it against
 * both. Negative delays count as 0 in the sum, the walk and the result.
 */
#include "gifmaking/TrimFrames.h"

#include <algorithm>

namespace vp {

namespace {

std::string span(int64_t from, int64_t to) {
    return std::to_string(from) + "-" + std::to_string(to) + " ms";
}

} // namespace

TrimSelection SelectKeptFrames(const std::vector<int32_t>& delaysMs, const TrimRequest& request) {
    TrimSelection selection;
    if (delaysMs.empty()) {
        selection.error = "the work has no frames";
        return selection;
    }
    int64_t duration = 0;
    for (int32_t delay : delaysMs)
        duration += std::max(delay, 0);
    // The open end becomes the real duration before the checks, so the error texts can show it; a
    // work lasting 0 ms then fails as an empty range.
    TrimRequest asked = request;
    if (asked.toMs == kWorkEndMs)
        asked.toMs = duration;
    if (asked.fromMs < 0 || asked.toMs <= asked.fromMs) {
        selection.error = "the range " + span(asked.fromMs, asked.toMs) + " is empty";
        return selection;
    }
    if (asked.toMs > duration) {
        selection.error = "the range " + span(asked.fromMs, asked.toMs) +
                          " ends after the work, which lasts " + std::to_string(duration) + " ms";
        return selection;
    }
    for (const MsSpan& drop : asked.drops)
        if (drop.from < 0 || drop.to <= drop.from) {
            selection.error = "the dropped stretch " + span(drop.from, drop.to) + " is empty";
            return selection;
        }
    // A stretch holds the frames that start in it; one reaching the work's end also holds the
    // frames that wait 0 there, which start where the work ends.
    auto holds = [duration](int64_t from, int64_t to, int64_t start) {
        // With delays 100 and 0 the second frame starts at 100, the work's end: 0-100 holds it,
        // 0-50 does not.
        return start >= from && (start < to || (start == duration && to >= duration));
    };
    int64_t start = 0;
    for (size_t i = 0; i < delaysMs.size(); ++i) {
        const int32_t delay = std::max(delaysMs[i], 0);
        const bool inRange = holds(asked.fromMs, asked.toMs, start);
        const bool dropped =
            std::any_of(asked.drops.begin(), asked.drops.end(),
                        [&](const MsSpan& drop) { return holds(drop.from, drop.to, start); });
        if (inRange && !dropped)
            selection.frames.push_back({static_cast<int32_t>(i), delay});
        // Dropped frames advance the time too, because the drops are given in the work's own time.
        start += delay;
    }
    if (selection.frames.empty())
        selection.error =
            "every frame of the range " + span(asked.fromMs, asked.toMs) + " is dropped";
    return selection;
}

} // namespace vp
