// The frames an export writes: the work's whole clip while it exists, else its GIF decoded as a
// viewer shows it, each frame with its own delay, and the pictures of those frames scaled and
// converted into the pixel layout an encoder takes. Owned by one export, on its thread.
#pragma once

#include "gifmaking/ClipFile.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct SwsContext;

namespace vp {

struct ExportFrames {
    ClipFile clip; // the frames, each record's duration its delay in milliseconds
    bool fromClip = false;
    int32_t width = 0; // of the first frame; a frame of another size is scaled to it
    int32_t height = 0;
    std::vector<int64_t> startsMs; // frame i starts at startsMs[i]; one more entry: the end
    int64_t durationMs() const { return startsMs.empty() ? 0 : startsMs.back(); }
    int32_t count() const { return static_cast<int32_t>(clip.frames.size()); }
};

// Loads the frames of the work. False with `error` set (and `cancelled` when `cancel` was raised
// while a GIF's frames were decoded).
bool GatherExportFrames(const std::string& clipPath, const std::string& gifPath,
                        const std::atomic<uint8_t>* cancel, ExportFrames& frames,
                        std::string& error, bool& cancelled);

// Decodes frames of `frames` and converts them to `format` at width x height, top row first.
class ExportPictures {
public:
    ExportPictures(const ExportFrames& frames, int32_t width, int32_t height, AVPixelFormat format);
    ~ExportPictures();
    ExportPictures(const ExportPictures&) = delete;
    ExportPictures& operator=(const ExportPictures&) = delete;

    // Frame `index` into the planes (as many as the format has). False when it cannot be decoded
    // or scaled.
    bool picture(int32_t index, uint8_t* const planes[], const int strides[]);

private:
    const ExportFrames& m_frames;
    int32_t m_width, m_height;
    AVPixelFormat m_format;
    int32_t m_fromWidth = 0, m_fromHeight = 0; // what m_context was made for
    ::SwsContext* m_context = nullptr;
    std::vector<uint8_t> m_pixels, m_scratch;
};

// The largest even-sided size (each side at least 2) of the frames' proportions holding at most
// `pixels` pixels, never above the frames' own size.
void EvenSizeWithin(int32_t width, int32_t height, double pixels, int32_t& outWidth,
                    int32_t& outHeight);

} // namespace vp
