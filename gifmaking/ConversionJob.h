// One conversion run's parameters and the progress it shares with its caller (a library tile or the
// command-line tool). The caller owns the flags and progress values and keeps them and the clip
// alive until `done` is 1; the conversion thread writes done, stage, progress and `written`, the
// caller writes only `cancel`.
#pragma once

#include "gifmaking/ClipFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vp {

enum class ConversionStage : int32_t {
    None = 0,
    PrepareFrames = 1,
    MatchColours = 2,
    Minimise = 3,
    SaveGif = 4,
};

// The lossy LZW tolerance of the careful GIF (a weighted squared colour distance; 0: exact):
// about 12 levels on every channel, where an edge masks it.
inline constexpr uint32_t kBestLossyTolerance = 1200;

struct ConversionJob {
    const ClipFile* clip = nullptr; // borrowed
    std::string outputPath;
    std::atomic<uint8_t>* done = nullptr; // 0 at the start, 1 as the run's last act
    // The caller's: it raises it to stop the run, before the run begins too; the run only reads it.
    std::atomic<uint8_t>* cancel = nullptr;
    uint8_t dither = 0;
    // Stamp the playback-position bar into every frame. Off for frames decoded from a GIF of the
    // program, which carry the bar already: a second one would darken the band twice.
    bool timeBar = true;
    uint32_t targetWidth = 0; // the bounding box; 0 means no scaling
    uint32_t targetHeight = 0;
    std::atomic<float>* runProgress = nullptr;        // 0 to 1 within the current stage
    std::atomic<ConversionStage>* runStage = nullptr; // the current stage
    std::atomic<uint8_t>* written = nullptr; // optional: 1 when the GIF was written completely
    // The careful GIF: each frame cropped to what changed, transparency where it codes shorter,
    // and LZW runs that may accept colours within lossyTolerance (0: exact). Off: every frame is
    // a whole-screen image with its unchanged pixels transparent.
    bool best = false;
    uint32_t lossyTolerance = kBestLossyTolerance;
    // The careful GIF's palette is a median cut of the frames' colours refined by k-means, each
    // pixel mapped to the nearest entry; off, it keeps the octree's palette and mapping.
    bool refinePalette = true;
    // Optional: called on the conversion thread right after each change of runStage, for callers
    // that follow the stages as they happen instead of polling (the tool's progress line).
    std::function<void(ConversionStage)> onStage;
};

} // namespace vp
