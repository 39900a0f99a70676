// An animation whose images are already LZW-coded, each a rectangle of the screen, and the writer
// that puts it into a looping GIF89a file. The careful conversion makes one (CropFrames), the
// writer runs on the conversion thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace vp {

struct CodedFrame {
    uint16_t left = 0; // from the screen's left and top
    uint16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    bool transparent = false;
    uint8_t transparentIndex = 255; // with `transparent`: the index not drawn
    uint32_t delayCs = 0;
    std::vector<uint8_t> data; // minimum code size, sub-blocks and terminator
};

struct CodedGif {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t palette[256][4] = {}; // blue, green, red, 0
    std::vector<CodedFrame> frames;
};

// The bytes the file will have, without writing it.
uint64_t CodedGifBytes(const CodedGif& gif);

// Writes the header, the palette as the global colour table, the loop extension and every frame
// (a graphic control extension with disposal 0, then the image without a local table). False
// when a write fails, cancel is raised or there is nothing to write; throws nothing.
bool WriteCodedGif(const CodedGif& gif, std::FILE* file, std::atomic<float>* progress = nullptr,
                   const std::atomic<uint8_t>* cancel = nullptr);

} // namespace vp
