// The video exports: H.264 in MP4 (yuv420p, the index in front for playing while it downloads)
// and VP9 in WebM, each frame at its own time (a time base of 1 ms), in two passes at the bit
// rate that the size target and the length allow, the picture shrunk only as far as keeps that
// bit rate useful per pixel, encoded again smaller while the file comes out at or above the
// target. Runs on the calling thread.
#pragma once

#include "gifmaking/ExportFrames.h"
#include "gifmaking/ExportWork.h"

#include <cstdint>

namespace vp {

// What a frame of each codec needs per pixel to show a screen legibly: below it the picture is
// made smaller instead of coarser.
inline constexpr double kUsefulH264BitsPerPixel = 0.06;
inline constexpr double kUsefulVp9BitsPerPixel = 0.045;
// The share of the limit the streams aim at; the rest is the container's and the encoder's slack.
inline constexpr double kVideoAimShare = 0.95;
// The encodes tried before the export gives up.
inline constexpr int32_t kVideoAttempts = 5;

struct VideoPlan {
    int32_t width = 0;
    int32_t height = 0;
    int64_t bitRate = 0; // bits per second of the video stream
    bool ok() const { return width > 0 && bitRate > 0; }
};

// The container's own bytes for `frames` frames: its headers and an index entry per frame.
uint64_t VideoContainerBytes(ExportFormat format, int32_t frames);

// The plan for `bits` bits of video stream over frames of width x height lasting durationMs.
VideoPlan PlanVideo(ExportFormat format, int32_t width, int32_t height, int32_t frames,
                    int64_t durationMs, double bits);

// Encodes `frames` as job.format (Mp4 or WebM) into job.outputPath below job.limitBytes.
ExportOutcome ExportVideo(const ExportJob& job, const ExportFrames& frames);

} // namespace vp
