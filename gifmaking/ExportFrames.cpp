#include "gifmaking/ExportFrames.h"

#include "gifmaking/ExportTexts.h"
#include "gifmaking/TrimWork.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vp {

bool GatherExportFrames(const std::string& clipPath, const std::string& gifPath,
                        const std::atomic<uint8_t>* cancel, ExportFrames& frames,
                        std::string& error, bool& cancelled) {
    frames = ExportFrames{};
    cancelled = false;
    // The whole work, as a trim keeping everything takes it: one way of choosing between the
    // clip and the GIF for every consumer of a work's frames.
    TrimJob whole;
    whole.clipPath = clipPath;
    whole.gifPath = gifPath;
    whole.request.fromMs = 0;
    whole.request.toMs = kWorkEndMs;
    whole.cancel = const_cast<std::atomic<uint8_t>*>(cancel); // GatherKeptFrames only reads it
    TrimOutcome outcome;
    if (!GatherKeptFrames(whole, outcome, frames.clip)) {
        cancelled = outcome.cancelled;
        error =
            cancelled ? ExportText(ExportTextId::Cancelled) : ExportText(ExportTextId::Unreadable);
        return false;
    }
    frames.fromClip = outcome.fromClip;
    if (frames.clip.frames.empty() || frames.clip.frames[0].width <= 0 ||
        frames.clip.frames[0].height <= 0) {
        error = ExportText(ExportTextId::Unreadable);
        return false;
    }
    frames.width = frames.clip.frames[0].width;
    frames.height = frames.clip.frames[0].height;
    frames.startsMs.reserve(frames.clip.frames.size() + 1);
    int64_t at = 0;
    for (ClipFrame& frame : frames.clip.frames) {
        frames.startsMs.push_back(at);
        // A frame of no time would share its start with the next one, which no format keeps.
        frame.duration = std::max(frame.duration, 1);
        at += frame.duration;
    }
    frames.startsMs.push_back(at);
    return true;
}

ExportPictures::ExportPictures(const ExportFrames& frames, int32_t width, int32_t height,
                               AVPixelFormat format)
    : m_frames(frames), m_width(width), m_height(height), m_format(format) {}

ExportPictures::~ExportPictures() {
    sws_freeContext(m_context);
}

bool ExportPictures::picture(int32_t index, uint8_t* const planes[], const int strides[]) {
    if (index < 0 || index >= m_frames.count())
        return false;
    const ClipFrame& record = m_frames.clip.frames[static_cast<size_t>(index)];
    if (record.width <= 0 || record.height <= 0)
        return false;
    const size_t bytes = size_t(record.width) * size_t(record.height) * 4;
    try {
        m_pixels.resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int64_t decoded =
        DecodeFrameInto(m_frames.clip, index, m_pixels.data(), bytes, m_scratch);
    if (decoded < 0)
        return false;
    // A short record shows black where its pixels are missing, as the GIF of it would.
    std::fill(m_pixels.begin() + decoded, m_pixels.end(), uint8_t{0});
    if (m_context == nullptr || record.width != m_fromWidth || record.height != m_fromHeight) {
        sws_freeContext(m_context);
        // The fourth byte of a recorded pixel means nothing: the pictures are opaque.
        m_context =
            sws_getContext(record.width, record.height, AV_PIX_FMT_BGR0, m_width, m_height,
                           m_format, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (m_context == nullptr)
            return false;
        m_fromWidth = record.width;
        m_fromHeight = record.height;
        // Video players read these pictures as HD video: BT.709, limited range.
        const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(m_format);
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceRange = 0, range = 0, brightness = 0, contrast = 0, saturation = 0;
        if (layout != nullptr && (layout->flags & AV_PIX_FMT_FLAG_RGB) == 0 &&
            sws_getColorspaceDetails(m_context, &inverse, &sourceRange, &table, &range, &brightness,
                                     &contrast, &saturation) >= 0)
            sws_setColorspaceDetails(m_context, sws_getCoefficients(SWS_CS_ITU709), 1,
                                     sws_getCoefficients(SWS_CS_ITU709), 0, brightness, contrast,
                                     saturation);
    }
    // The clip keeps its rows bottom-up: start at the top row and walk backwards.
    const int stride = record.width * 4;
    const uint8_t* top = m_pixels.data() + size_t(record.height - 1) * size_t(stride);
    const uint8_t* const from[4] = {top, nullptr, nullptr, nullptr};
    const int fromStrides[4] = {-stride, 0, 0, 0};
    return sws_scale(m_context, from, fromStrides, 0, record.height, planes, strides) == m_height;
}

void EvenSizeWithin(int32_t width, int32_t height, double pixels, int32_t& outWidth,
                    int32_t& outHeight) {
    const double full = double(width) * double(height);
    const double scale = pixels >= full ? 1.0 : std::sqrt(std::max(pixels, 0.0) / full);
    outWidth = std::max(2, static_cast<int32_t>(width * scale) & ~1);
    outHeight = std::max(2, static_cast<int32_t>(height * scale) & ~1);
}

} // namespace vp
