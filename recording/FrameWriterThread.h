// The body of a recording's frame writer: takes the captured frames in order, scales them to the
// size limits, draws the watermark, keeps a thumbnail of frame 0 and appends each frame to the
// clip file with 15-bit colour. Started and joined by CaptureThread; runs on its own thread.
#pragma once

#include "recording/CaptureJob.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vp {

// The width of a work's thumbnail, taken from its first frame when that is at least as wide (the
// height follows); a narrower frame is its own thumbnail.
inline constexpr int32_t kThumbnailWidth = 200;

// A work's thumbnail picture from its first frame (32-bit pixels, bottom row first): scaled to
// kThumbnailWidth wide, or the frame itself when narrower (or when it cannot be scaled), every
// pixel opaque so that it draws.
void MakeThumbnailPicture(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                          std::vector<uint8_t>& picture, int32_t& pictureWidth,
                          int32_t& pictureHeight);

struct WriterLimits {
    double widthMax = 480;
    double heightMax = 320;
};

// Writes until `done` is 1 and every frame below `count` has been written, counting them in the
// store's framesWritten. A clip that cannot be opened raises the store's writeFailed (with its
// writeError) and still has every frame consumed and freed (and the thumbnail made), so the
// recording ends as usual with nothing written. A frame that cannot be written (a full disk) cuts
// the clip back to its last whole record, raises writeFailed and ends the writing of the clip;
// the remaining frames are consumed and freed as for a clip that cannot be opened.
void FrameWriterThread(FrameStore& store, const FrameDecorator& decorate,
                       const std::atomic<uint8_t>& done, WriterLimits limits);

// The prepared size of a captured width x height under the limits: the width brought to widthMax
// when it reaches it, then the height to heightMax when it reaches it, each scaling the other
// side alike, truncated to whole pixels. A limit equal to a side leaves it as it is.
void OutputSize(int32_t capturedWidth, int32_t capturedHeight, WriterLimits limits, int32_t& width,
                int32_t& height);

} // namespace vp
