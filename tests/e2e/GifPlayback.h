// A finished GIF as a viewer plays it: its length, and its frames as shown on the screen.
#pragma once

#include "gifmaking/GifAnimation.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vp::e2e {

// The played length of a GIF in milliseconds; -1 when it cannot be read.
inline int64_t gifLengthMs(const std::filesystem::path& path) {
    GifAnimation animation;
    if (!LoadGif(path.string(), 0, 0, 0, 0, animation))
        return -1;
    const int64_t length = TotalDuration(animation);
    ReleaseGif(animation);
    return length;
}

// The GIF's frames as a viewer shows them: 0xRRGGBB per pixel, top row first.
inline std::vector<std::vector<uint32_t>> gifFrames(const std::filesystem::path& path, int& width,
                                                    int& height) {
    std::vector<std::vector<uint32_t>> frames;
    GifAnimation animation;
    if (!LoadGif(path.string(), 0, 0, 0, 0, animation))
        return frames;
    width = animation.width;
    height = animation.height;
    std::vector<uint8_t> bgra;
    for (int32_t i = 0; i < animation.frameCount; ++i) {
        if (!RenderGifFrame(animation, i, bgra))
            break;
        std::vector<uint32_t> frame(size_t(width) * size_t(height));
        // The rendered rows are kept bottom-up.
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = bgra.data() + size_t(height - 1 - y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x)
                frame[size_t(y) * size_t(width) + size_t(x)] =
                    uint32_t(row[x * 4 + 2]) << 16 | uint32_t(row[x * 4 + 1]) << 8 | row[x * 4];
        }
        frames.push_back(std::move(frame));
    }
    ReleaseGif(animation);
    return frames;
}

} // namespace vp::e2e
