// The size loop of a work: which box each conversion pass runs with, and when to stop. Classic
// (best off) is the shrinking rule of FirstRunBox and CheckGifSize, unchanged. Filling (best on)
// starts with a cheap probe at a small width, then steps by the secant of log bytes over log
// width between the passes nearest the aim, and stops on a pass below the limit that fills at
// least kFillShare of it, or that keeps the whole picture; it never ends above the limit. Owned
// by the caller of the passes (ConvertToSize, a conversion queue); one thread at a time.
#pragma once

#include "gifmaking/SizeTargeting.h"

#include <cstdint>
#include <vector>

namespace vp {

// A pass below the limit that fills this share of it ends the filling loop.
inline constexpr double kFillShare = 0.93;
// What the filling loop aims at, leaving room for the bytes not growing smoothly with width.
inline constexpr double kFillAim = 0.965;
// The most memory one filling pass may hold (the clip itself, its frames' indexes, the rest).
inline constexpr uint64_t kBestRunBytes = uint64_t{500} << 20;
// The prepared 32-bit frames a careful pass keeps for its mapping; larger passes prepare them
// again instead ("streaming" passes).
inline constexpr uint64_t kBestKeptFramesBytes = uint64_t{128} << 20;
// The slots a streaming pass's prepared frames take turns in on their way to the palette.
inline constexpr uint64_t kBestRingBytes = uint64_t{64} << 20;
// The threads of a streaming pass, each of which decodes and scales whole recorded frames.
inline constexpr uint32_t kBestStreamingThreads = 4;
// What a streaming pass holds besides the clip, its indexes and its threads' buffers: the slots,
// the colour counts and search tables, the coded images. (A pass that keeps its frames holds at
// most kBestKeptFramesBytes of them and a quarter of that in indexes.)
inline constexpr uint64_t kBestRunOverheadBytes = kBestRingBytes + (uint64_t{32} << 20);
// The buffers of one thread per recorded pixel: the unpacked record, the 32-bit frame, the
// scaler's planes and its output frame.
inline constexpr uint64_t kBestThreadBytesPerRecordedPixel = 13;
// A careful pass holds each pixel of each frame once, as a palette index.
inline constexpr uint64_t kBestBytesPerRunPixel = 1;

struct SizePlanInput {
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    uint32_t frames = 0;
    uint64_t clipBytes = 0; // what the loaded clip holds in memory during every pass
    uint64_t limitBytes = 0;
    bool best = false;
};

struct SizePass {
    uint32_t boxWidth = 0;
    uint32_t boxHeight = 0;
    uint64_t fileBytes = 0; // 0: nothing measurable
    double elapsedMs = 0;
};

class SizePlanner {
public:
    explicit SizePlanner(const SizePlanInput& input);

    // The box of the first pass. Its verdict is Shrink ("run this box"); a box equal to the
    // frame size means the frames keep their size.
    SizeStep first();

    // What follows the pass that just ran with the last box given: Shrink with the next box (which
    // may be larger when filling), Finished (keptPass() names the pass whose GIF is the result),
    // Unmeasurable or TooSmall.
    SizeStep next(const SizePass& pass);

    // With Finished: the index (0 for the first pass) of the pass whose GIF is the result. It is
    // the last pass, or an earlier one that a caller following keepAside() has kept.
    int32_t keptPass() const { return m_kept; }

    // True after next() returned Shrink when the pass that just ran is below the limit
    // and the best so far: a caller keeps its GIF aside, since the next pass may be larger.
    bool keepAside() const { return m_keepAside; }

    const std::vector<SizePass>& passes() const { return m_passes; }

private:
    SizeStep classicNext(const SizePass& pass);
    SizeStep fillNext(const SizePass& pass);
    SizeStep runWidth(uint32_t width);
    SizeStep finish(int32_t pass);
    uint32_t heightFor(uint32_t width) const;

    SizePlanInput m_input;
    std::vector<SizePass> m_passes;
    uint32_t m_widest = 0; // the largest width a filling pass may have (memory)
    int32_t m_kept = -1;
    int32_t m_bestFit = -1; // the widest pass below the limit so far
    bool m_keepAside = false;
};

} // namespace vp
