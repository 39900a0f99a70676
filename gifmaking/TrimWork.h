// Converting a trimmed work again: the kept frames become a clip of their own, which goes through
// the size loop of a new recording (same engine, same dithering setting, same size target). The
// frames come from the work's clip while it still exists (its records are shared, no second
// palette touches the colours) and otherwise from its GIF, decoded as a viewer shows it. Runs on
// the calling thread.
#pragma once

#include "gifmaking/ClipFile.h"
#include "gifmaking/SizeTargeting.h"
#include "gifmaking/TrimFrames.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vp {

struct GifAnimation;

// The clip of the kept frames of `clip`: its records, bytes shared by copy, each with the kept
// delay. Indexes out of range are skipped.
ClipFile KeptFramesOfClip(const ClipFile& clip, const std::vector<KeptFrame>& kept);

// The kept frames of the GIF decoded and packed as 32-bit records into a clip held in memory.
// False (clip empty) when a frame cannot be decoded or memory runs out.
bool KeptFramesOfGif(GifAnimation& animation, const std::vector<KeptFrame>& kept, ClipFile& clip);

struct TrimJob {
    std::string gifPath;  // the work's GIF
    std::string clipPath; // the work's clip; used when it exists and holds frames, may be empty
    TrimRequest request;
    std::string outputPath; // may be gifPath: the GIF is read whole before anything is written
    uint32_t fileMega = 1;
    uint8_t dither = 0;
};

struct TrimOutcome {
    std::string error;     // empty on success
    bool fromClip = false; // the frames came from the clip
    std::vector<KeptFrame> kept;
    SizeVerdict verdict = SizeVerdict::Unmeasurable;
    bool ok() const { return error.empty(); }
};

// Selects the kept frames, gathers them and converts them until the GIF is below the target.
// The clip's frames get a new position bar, as a new recording's do; a GIF's keep the one they
// carry. The work's own files are never changed unless outputPath names one of them.
TrimOutcome TrimWork(const TrimJob& job, const std::function<void(const SizeRun&)>& onRun = {});

} // namespace vp
