// How long each frame of a GIF is shown, in the hundredths of a second the file stores, planned
// over the frames' durations in order, so that the GIF plays as long as its frames lasted. Every
// writer of GIF delays and everything that shows a GIF's times before it exists asks one. A plan
// belongs to one animation and one thread.
#pragma once

#include <cstdint>

namespace vp {

class GifDelayPlan {
public:
    // Viewers show a delay of 0 or 1 cs for a tenth of a second: a frame that lasted at all is
    // given at least this, and the time it costs is taken back from the frames after it.
    static constexpr uint32_t kLeastCs = 2;
    static constexpr uint32_t kMostCs = 65535; // the field has 16 bits

    // The delay of the next frame, which lasted durationMs (negative counts as 0, more than the
    // field holds as the most it holds). The frame gets the hundredths that bring the sum of the
    // delays so far nearest the sum of the durations so far (halves up): 125 ms frames get 13,
    // 12, 13, 12, ..., so the sum never strays half a hundredth from the frames' time unless a
    // floor or the field's limit pushed it.
    uint32_t nextCs(int32_t durationMs);

private:
    uint64_t m_durationMs = 0; // of the frames planned so far
    uint64_t m_givenCs = 0;    // the delays given to them
};

} // namespace vp
