// One work's passes toward its size target and the files between them: the planner's boxes, the
// measuring of each pass's GIF, and the files a pass writes aside until the loop has its result,
// so that only the finished GIF ever stands at the work's name. Used by ConvertToSize and by a
// library tile, so both publish the same GIF; owned by the caller of the passes, one thread at a
// time.
#pragma once

#include "gifmaking/SizePlanner.h"

#include <cstdint>
#include <string>

namespace vp {

// Whether a file name is one a size loop writes aside ("<gif>.pass", its ".part", "<gif>.fit",
// hidden or not): such a file is never a work, and one still there at a start was left by a loop
// that did not live to finish.
bool IsSizeLoopFile(const std::string& fileName);

class SizeLoop {
public:
    // Each pass writes its GIF to passPath(): in `asideFolder` when that folder exists on the
    // GIF's file system (the finished GIF then takes its name by a rename), else beside the GIF
    // under a hidden name.
    SizeLoop(const SizePlanInput& input, std::string gifPath, const std::string& asideFolder = {});
    // A loop left half-way removes the files it wrote aside: the work's clip is still there (it
    // goes only when the loop finished) and converts again. A caller that wants the GIF below the
    // limit kept so far in place calls abandon() first.
    ~SizeLoop();
    SizeLoop(const SizeLoop&) = delete;
    SizeLoop& operator=(const SizeLoop&) = delete;

    // The box of the first pass (verdict Shrink). Files of a loop of an earlier process that ended
    // half-way are removed: the work converts again from its clip.
    SizeStep first();
    // The conversion target for a step's box: 0 x 0 for the frames' own size, else the box.
    uint32_t targetWidth(const SizeStep& step) const;
    uint32_t targetHeight(const SizeStep& step) const;
    // Where every pass puts its GIF (the conversion's output path).
    const std::string& passPath() const { return m_passPath; }

    // What follows the pass that ran with the last box: `written` when it put its GIF at
    // passPath() complete. Shrink: run the step's box next (the GIF of this pass may have been
    // kept aside). Finished: the result stands at the GIF's path, whichever pass made it.
    // Unmeasurable, TooSmall: no GIF below the limit came of the loop, nothing is at its path.
    SizeStep next(bool written, double elapsedMs);
    // The bytes of the last pass's GIF; 0 when it wrote none.
    uint64_t lastBytes() const { return m_lastBytes; }
    // Puts the GIF below the limit kept aside at the GIF's path now (a cancel).
    void abandon();

private:
    bool publishAside();
    void dropAside();
    void dropPass();

    SizePlanInput m_input;
    SizePlanner m_planner;
    std::string m_gifPath;
    std::string m_passPath;
    std::string m_asidePath;
    SizeStep m_step;
    uint64_t m_lastBytes = 0;
    bool m_aside = false;
};

} // namespace vp
