// Converting a trimmed work again: the kept frames become a clip of their own, which goes through
// the size loop of a new recording (same engine, same dithering setting, same size target). The
// frames come from the work's clip while it still exists (its records are shared, no second
// palette touches the colours) and otherwise from its GIF, decoded as a viewer shows it. Runs on
// the calling thread.
#pragma once

#include "gifmaking/ClipFile.h"
#include "gifmaking/SizeTargeting.h"
#include "gifmaking/TrimFrames.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vp {

struct GifAnimation;

// The clip of the kept frames of `clip`: its records over its bytes (taken, not copied), each with
// the kept delay. Indexes out of range are skipped.
ClipFile KeptFramesOfClip(ClipFile clip, const std::vector<KeptFrame>& kept);

// The frames' delays as the work's GIF shows them: a GIF stores whole hundredths of a second,
// planned over the whole clip, so frames of 125 ms play for 130, 120, 130, 120, ... ms. A range
// chosen on the GIF's times keeps the same frames whether they are then taken from the GIF or
// from the clip.
std::vector<int32_t> ShownDelaysOfClip(const ClipFile& clip);

// The work's clip, when a trim is to be taken from it: a regular file that loads and holds at least
// one frame. False (clip empty or partial) otherwise; the GIF is then the source. Saving and the
// trim window choose alike, so that the window shows the frames a save takes.
bool LoadTrimSourceClip(const std::string& clipPath, ClipFile& clip);

// The kept frames of the GIF decoded and packed as 32-bit records into a clip held in memory.
// False (clip empty) when a frame cannot be decoded, memory runs out or `cancel` (optional, only
// read) is raised between two frames.
bool KeptFramesOfGif(GifAnimation& animation, const std::vector<KeptFrame>& kept, ClipFile& clip,
                     const std::atomic<uint8_t>* cancel = nullptr);

struct TrimJob {
    std::string gifPath;  // the work's GIF
    std::string clipPath; // the work's clip; used when it exists and holds frames, may be empty
    TrimRequest request;
    std::string outputPath; // may be gifPath: the GIF is read whole before anything is written
    uint32_t megabytes = 1; // the size target: the GIF stays below this many MiB, 1 to 100
    uint8_t dither = 0;
    bool best = false; // the careful GIF and its filling size loop, as for a new recording
    // Optional: raised by the caller to stop the conversion; only read, as ConvertToSize does.
    std::atomic<uint8_t>* cancel = nullptr;
};

struct TrimOutcome {
    std::string error;     // empty on success
    bool fromClip = false; // the frames came from the clip
    // The work's frames could not be read (rather than a request the work cannot meet).
    bool unreadable = false;
    bool cancelled = false; // the job's cancel was raised while the frames were gathered
    std::vector<KeptFrame> kept;
    SizeVerdict verdict = SizeVerdict::Unmeasurable;
    bool ok() const { return error.empty(); }
};

// Selects the kept frames and gathers them into `kept`, a clip ready for conversion (the clip's
// frames keep the durations they were recorded with). False, with outcome.error set, when the
// request cannot be met or the frames cannot be read; outcome.fromClip says where they came from.
bool GatherKeptFrames(const TrimJob& job, TrimOutcome& outcome, ClipFile& kept);

// Gathers the kept frames and converts them until the GIF is below the target.
// The clip's frames get a new position bar, as a new recording's do; a GIF's keep the one they
// carry. The work's own files are never changed unless outputPath names one of them.
TrimOutcome TrimWork(const TrimJob& job, const std::function<void(const SizeRun&)>& onRun = {});

} // namespace vp
