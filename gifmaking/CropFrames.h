// The careful conversion's frame coder: every image after the first becomes the smallest rectangle
// that holds its changes, coded once with the unchanged pixels transparent and once as they are,
// and the shorter one is kept. Without lossy coding, the frames a viewer composes are exactly
// those of the whole-screen images. Called on the conversion thread; it starts coders of its own.
#pragma once

#include "gifmaking/CodedGif.h"
#include "gifmaking/GifImages.h"

#include <atomic>
#include <cstdint>

namespace vp {

struct CropOptions {
    // Lossy LZW: the largest colour distance (LzwColourDistance) a run may accept; 0 is exact.
    uint32_t lossyTolerance = 0;
    uint32_t threads = 0; // 0: one per processor
};

// The smallest rectangle (from the top left) where `image` differs from `shown`, both whole
// bottom-up index images of width x height; false when they are the same.
struct ChangedRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
bool FindChangedRect(const uint8_t* shown, const uint8_t* image, int32_t width, int32_t height,
                     ChangedRect& rect);

// Codes `images` (whole-screen images of exact indexes, none transparent yet) into `out`, which
// gets their size, palette and delays. False when memory ran out or cancel was raised.
bool CropFrames(const GifImages& images, const CropOptions& options, CodedGif& out,
                std::atomic<float>* progress = nullptr,
                const std::atomic<uint8_t>* cancel = nullptr);

} // namespace vp
