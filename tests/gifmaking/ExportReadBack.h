// Exported files read back by decoders that share no code with the export: FFmpeg's demuxers and
// decoders for MP4, WebM and APNG, libwebp's demuxer for animated WebP, giflib for GIF. Each gives
// the frames it shows, their start times in milliseconds and the picture size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vp::testing {

struct ReadBack {
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<double> startsMs; // of every frame shown, in order
    double endMs = 0;             // when the last frame ends (0 when the file does not say)
    std::string codec;            // the decoder's name
    std::string pixelFormat;      // the decoded frames' layout ("yuv420p", ...)
};

// Decodes every frame of a file FFmpeg reads (MP4, WebM, APNG).
ReadBack ReadWithFfmpeg(const std::string& path);
// Decodes every frame of an animated WebP.
ReadBack ReadWebp(const std::string& path);
// Reads every image of a GIF and its delay.
ReadBack ReadGifTimes(const std::string& path);

} // namespace vp::testing
