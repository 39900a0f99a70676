// The rule that brings a work's GIF below its size target: the first run keeps the frame size;
// after each finished run the file is measured, and while it is not below fileMega MiB the box
// shrinks by sqrt(limit / size) x 0.9 and the clip is converted again. CheckGifSize is the rule
// itself (a library tile applies it after each run it polls); ConvertToSize runs the whole loop on
// the calling thread (the command-line tool). A long clip of large frames starts from a smaller box
// (FirstRunBox), so that no run needs more memory than kRunPixelBudget pixels.
#pragma once

#include "gifmaking/ConversionJob.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vp {

enum class SizeVerdict {
    Finished,     // below the limit: the work is done and its clip may go
    Shrink,       // run again with the new box (in the filling loop it may be larger)
    Unmeasurable, // the run wrote no file or it cannot be measured: keep the clip and stop
    TooSmall,     // the box would lose a whole side: keep the clip and stop
};

struct SizeStep {
    SizeVerdict verdict = SizeVerdict::Unmeasurable;
    uint32_t boxWidth = 0;
    uint32_t boxHeight = 0;
};

// The size of a file in bytes, 0 when it cannot be measured.
uint64_t MeasureFile(const std::string& path);

// The limit of the `fileMega` setting: a GIF must be below fileMega x 2^20 bytes.
inline uint64_t SizeLimitBytes(uint32_t fileMega) {
    return uint64_t{fileMega} << 20;
}

// The most pixels the frames of one run hold together: each takes four bytes while prepared and
// one more as a palette index, so this keeps a run near 1.25 GiB. Frames kept at a whole screen's
// size reach it after about 130 frames (16 s at 8 frames a second).
inline constexpr uint64_t kRunPixelBudget = uint64_t{1} << 28;

// The box of a work's first run: the frame size, shrunk alike on both sides when `frames` frames
// of that size would hold more than kRunPixelBudget pixels (each side one pixel at least). The
// verdict is always Shrink; the size rule takes over after the run.
SizeStep FirstRunBox(uint32_t frameWidth, uint32_t frameHeight, uint32_t frames);

// What follows a run that produced `fileBytes` (0: nothing measurable) with the box it ran with.
SizeStep CheckGifSize(uint64_t fileBytes, uint64_t limitBytes, uint32_t boxWidth,
                      uint32_t boxHeight);

struct SizeRun {
    int32_t index = 0; // 1 for the first run
    uint32_t boxWidth = 0;
    uint32_t boxHeight = 0;
    uint64_t fileBytes = 0;
    double elapsedMs = 0;
};

// Converts `job.clip` again and again until the GIF is below the limit; only that GIF ever takes
// the name `job.outputPath` (each run writes beside it, see SizeLoop). The job's done, written,
// progress and stage are passed to every run; its target is set by the loop. The job's cancel flag
// is only read, never cleared: raised at any time, it ends the loop before the next run; the
// current run sees it at its next stage change (a run that is already saving its file finishes
// it). When `deleteClip` is set,
// the clip file is removed once the GIF is below the limit. Returns the last verdict (Shrink only
// when cancelled).
SizeVerdict ConvertToSize(ConversionJob job, uint64_t limitBytes, bool deleteClip,
                          const std::function<void(const SizeRun&)>& onRun = {});

} // namespace vp
