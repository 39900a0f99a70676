// One work's passes toward its size target and the files between them: the planner's boxes, the
// measuring of each pass's GIF, and a GIF below the limit kept aside (as "<gif>.fit") while a
// larger pass runs, put back when that pass does no better. Used by ConvertToSize and by a library
// tile, so both publish the same GIF; owned by the caller of the passes, one thread at a time.
#pragma once

#include "gifmaking/SizePlanner.h"

#include <cstdint>
#include <string>

namespace vp {

class SizeLoop {
public:
    SizeLoop(const SizePlanInput& input, std::string gifPath);
    // A loop left half-way removes the GIF it kept aside: the work's clip is still there (it goes
    // only when the loop finished) and converts again. A caller that wants the kept GIF back calls
    // abandon() first.
    ~SizeLoop();
    SizeLoop(const SizeLoop&) = delete;
    SizeLoop& operator=(const SizeLoop&) = delete;

    // The box of the first pass (verdict Shrink). A GIF kept aside by a loop of an earlier process
    // that ended half-way is removed: the work converts again from its clip.
    SizeStep first();
    // The conversion target for a step's box: 0 x 0 for the frames' own size, else the box.
    uint32_t targetWidth(const SizeStep& step) const;
    uint32_t targetHeight(const SizeStep& step) const;

    // What follows the pass that ran with the last box: `written` when it put its GIF in place
    // complete. Shrink: run the step's box next (the GIF of this pass may have been kept aside).
    // Finished: the result is in place, whichever pass made it. Unmeasurable, TooSmall: no GIF
    // below the limit came of the loop.
    SizeStep next(bool written, double elapsedMs);
    // The bytes of the last pass's GIF; 0 when it wrote none.
    uint64_t lastBytes() const { return m_lastBytes; }
    // Puts the GIF kept aside back now (a cancel).
    void abandon();

private:
    bool restoreAside();
    void dropAside();

    SizePlanInput m_input;
    SizePlanner m_planner;
    std::string m_gifPath;
    std::string m_asidePath;
    SizeStep m_step;
    uint64_t m_lastBytes = 0;
    bool m_aside = false;
};

} // namespace vp
