// Which frames of a work a trim keeps. Times are milliseconds from the start of the work; frame i
// starts at the sum of the delays before it. A frame is kept when its start lies in [from, to) and
// in none of the dropped stretches [A, B); every kept frame keeps its own delay, so a stretch
// dropped from the middle leaves no frozen picture behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vp {

struct MsSpan {
    int64_t from = 0; // inclusive
    int64_t to = 0;   // exclusive
};

// A range that ends with the work, whatever its duration.
inline constexpr int64_t kWorkEndMs = INT64_MAX;

struct TrimRequest {
    int64_t fromMs = 0;
    int64_t toMs = 0; // at most the work's duration, or kWorkEndMs
    std::vector<MsSpan> drops;
};

struct KeptFrame {
    int32_t index = 0; // in the work
    int32_t delayMs = 0;
};

struct TrimSelection {
    std::vector<KeptFrame> frames;
    std::string error; // empty when the request could be met
    bool ok() const { return error.empty(); }
};

// The kept frames of a work whose frames last `delaysMs`. Refused, with the reason in `error`:
// a work without frames, a range that is empty, starts before 0 or ends after the work, a dropped
// stretch that is empty or starts before 0, and a request that keeps no frame at all.
TrimSelection SelectKeptFrames(const std::vector<int32_t>& delaysMs, const TrimRequest& request);

} // namespace vp
