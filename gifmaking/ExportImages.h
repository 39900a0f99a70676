// The picture exports: animated WebP (libwebp's animation encoder, lossy) and APNG (FFmpeg's
// encoder and muxer, frames reduced to what changed), each frame at its own time in
// milliseconds, looping forever as a GIF does. Each pass encodes into memory; the size loop of a
// GIF chooses the picture size of the next pass until the file is below the target, and only
// that file is written. Runs on the calling thread.
#pragma once

#include "gifmaking/ExportFrames.h"
#include "gifmaking/ExportWork.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vp {

// The lossy quality of a WebP frame (0 … 100): the size loop trades pixels, not sharpness.
inline constexpr float kWebpQuality = 80.0f;

// One encode of every frame at width x height into `bytes`. `onFrame` gets the share of frames
// done. False with `error` set, or with `cancelled` when job.cancel was raised between frames.
bool EncodeWebp(const ExportJob& job, const ExportFrames& frames, int32_t width, int32_t height,
                const std::function<void(double)>& onFrame, std::vector<uint8_t>& bytes,
                std::string& error, bool& cancelled);
bool EncodeApng(const ExportJob& job, const ExportFrames& frames, int32_t width, int32_t height,
                const std::function<void(double)>& onFrame, std::vector<uint8_t>& bytes,
                std::string& error, bool& cancelled);

// Encodes `frames` as job.format (WebP or Apng) into job.outputPath below job.limitBytes.
ExportOutcome ExportImages(const ExportJob& job, const ExportFrames& frames);

} // namespace vp
