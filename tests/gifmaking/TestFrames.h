// Small fixtures for the GIF engine tests: random and screen-like frames, clips written from them
// and a readable dump of a GIF file read back with giflib's own slurping decoder.
#pragma once

#include "gifmaking/ClipFile.h"
#include "gifmaking/ConvertClip.h"

#include <gif_lib.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace vp::testing {

using Frame = std::vector<uint8_t>; // 32-bit pixels, bottom row first

inline uint32_t pixelAt(const Frame& frame, int32_t width, int32_t x, int32_t yFromBottom) {
    uint32_t value;
    std::memcpy(&value, &frame[(size_t(yFromBottom) * width + x) * 4], 4);
    return value;
}

inline void fill(Frame& frame, uint32_t colour) {
    for (size_t i = 0; i + 4 <= frame.size(); i += 4)
        std::memcpy(&frame[i], &colour, 4);
}

inline Frame randomFrame(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    Frame frame(size_t(width) * height * 4);
    for (size_t i = 0; i < frame.size(); i += 4) {
        uint32_t value = random() | 0xFF000000u;
        std::memcpy(&frame[i], &value, 4);
    }
    return frame;
}

// A desktop: a flat background, a panel, a window with lines of "text" that moves with t.
inline Frame screenFrame(int32_t width, int32_t height, int32_t t) {
    Frame frame(size_t(width) * height * 4);
    std::mt19937 random(7);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t colour = 0xFF2060A0u + uint32_t((x / 16) & 3) * 0x010203;
            if (y < 12)
                colour = 0xFF303030u;
            int32_t left = 10 + t * 3, top = 20 + t;
            if (x >= left && x < left + width / 2 && y >= top && y < top + height / 2) {
                colour = 0xFFF0F0F0u;
                if ((y - top) % 6 < 3 && ((x - left) * 7 + (y - top) * 3) % 11 < 6)
                    colour = 0xFF101010u + (random() & 0x3F3F3F);
            }
            std::memcpy(&frame[(size_t(y) * width + x) * 4], &colour, 4);
        }
    return frame;
}

// Writes the frames as a 15-bit clip, each with the given duration.
inline bool writeClip(const std::string& path, const std::vector<Frame>& frames, int32_t width,
                      int32_t height, int32_t delayMs = 125) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = true;
    for (const Frame& pixels : frames) {
        FrameStore store(1);
        store.frames[0].width = width;
        store.frames[0].height = height;
        store.frames[0].delayMs = delayMs;
        store.frames[0].pixels = pixels;
        ok = WriteFrameRecord(store, file, 0, ClipPixelFormat::Rgb15) && ok;
    }
    return std::fclose(file) == 0 && ok;
}

// Runs one conversion of `job` (its clip, output and settings filled in) with flags of its own.
// True when the GIF was written.
inline bool runConversion(ConversionJob job) {
    std::atomic<uint8_t> done{0}, cancel{0}, written{0};
    job.done = &done;
    job.cancel = &cancel;
    job.written = &written;
    ConvertClip(job);
    return written.load() == 1;
}

// Converts the clip once at its frames' own size into `gifPath` (no size target), as a finished
// work's GIF is made, and removes the clip. True when the GIF was written.
inline bool convertClipToGif(const std::string& clipPath, const std::string& gifPath) {
    ClipFile clip;
    if (!LoadClip(clipPath, clip))
        return false;
    ConversionJob job;
    job.clip = &clip;
    job.outputPath = gifPath;
    const bool written = runConversion(job);
    std::error_code error;
    std::filesystem::remove(clipPath, error);
    return written;
}

// The same for generated frames, written first as a clip at `clipPath`.
inline bool writeGifOfFrames(const std::string& clipPath, const std::string& gifPath,
                             const std::vector<Frame>& frames, int32_t width, int32_t height,
                             int32_t delayMs = 125) {
    return writeClip(clipPath, frames, width, height, delayMs) &&
           convertClipToGif(clipPath, gifPath);
}

// What a GIF file says, read with giflib's slurping decoder.
struct GifDump {
    bool ok = false;
    std::string version;
    int width = 0, height = 0, globalColours = 0;
    std::vector<GifColorType> palette;
    bool loopForever = false;
    struct Image {
        int left, top, width, height;
        bool localTable;
        int delayCs, disposal, transparent;
        std::vector<uint8_t> indexes; // top row first, as in the file
    };
    std::vector<Image> images;
};

inline GifDump readGif(const std::string& path) {
    GifDump dump;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr)
        return dump;
    if (DGifSlurp(gif) == GIF_OK) {
        dump.ok = true;
        dump.version = EGifGetGifVersion(gif);
        dump.width = gif->SWidth;
        dump.height = gif->SHeight;
        if (gif->SColorMap != nullptr) {
            dump.globalColours = gif->SColorMap->ColorCount;
            dump.palette.assign(gif->SColorMap->Colors,
                                gif->SColorMap->Colors + gif->SColorMap->ColorCount);
        }
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            GifDump::Image image{saved.ImageDesc.Left,
                                 saved.ImageDesc.Top,
                                 saved.ImageDesc.Width,
                                 saved.ImageDesc.Height,
                                 saved.ImageDesc.ColorMap != nullptr,
                                 -1,
                                 -1,
                                 -1,
                                 {}};
            GraphicsControlBlock gcb;
            if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
                bool hasGcb = false;
                for (int e = 0; e < saved.ExtensionBlockCount; ++e)
                    hasGcb |= saved.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE;
                if (hasGcb) {
                    image.delayCs = gcb.DelayTime;
                    image.disposal = gcb.DisposalMode;
                    image.transparent = gcb.TransparentColor;
                }
            }
            image.indexes.assign(saved.RasterBits,
                                 saved.RasterBits + size_t(image.width) * image.height);
            dump.images.push_back(std::move(image));
        }
        // The loop extension travels as an application block before the first image.
        const SavedImage& first = gif->SavedImages[0];
        for (int e = 0; e + 1 < first.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = first.ExtensionBlocks[e];
            const ExtensionBlock& next = first.ExtensionBlocks[e + 1];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 &&
                next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0)
                dump.loopForever = true;
        }
    }
    DGifCloseFile(gif, &error);
    return dump;
}

} // namespace vp::testing
