// Finding and changing the parts of a GIF's bytes that giflib would not write wrong: where each
// image descriptor and its data sit, and a little-endian word put in place. For the reader's
// tests and the fuzz seeds, which spoil GIFs written whole. Plain functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vp::testing {

// The first byte of an image's data (after its code size), for the descriptor at `descriptor`.
inline size_t GifImageData(const std::string& gif, size_t descriptor) {
    auto byte = [&](size_t at) { return at < gif.size() ? uint8_t(gif[at]) : uint8_t(0); };
    size_t data = descriptor + 10;
    if (byte(descriptor + 9) & 0x80)
        data += size_t(3) << ((byte(descriptor + 9) & 7) + 1);
    return data + 1;
}

// Where each image descriptor (its 0x2C) and each graphic control extension (its 0x21) sit.
struct GifParts {
    std::vector<size_t> images;
    std::vector<size_t> controls;
};

inline GifParts FindGifParts(const std::string& gif) {
    GifParts parts;
    auto byte = [&](size_t at) { return at < gif.size() ? uint8_t(gif[at]) : uint8_t(0); };
    auto skipBlocks = [&](size_t at) {
        while (at < gif.size() && byte(at) != 0)
            at += 1 + byte(at);
        return at + 1;
    };
    size_t at = 13;
    if (byte(10) & 0x80)
        at += size_t(3) << ((byte(10) & 7) + 1);
    while (at < gif.size() && byte(at) != 0x3B) {
        if (byte(at) == 0x21) {
            if (byte(at + 1) == 0xF9)
                parts.controls.push_back(at);
            at = skipBlocks(at + 2);
        } else {
            parts.images.push_back(at);
            at = skipBlocks(GifImageData(gif, at));
        }
    }
    return parts;
}

inline void PutGifWord(std::string& gif, size_t at, uint16_t value) {
    gif[at] = char(value & 0xFF);
    gif[at + 1] = char(value >> 8);
}

// Offsets inside an image descriptor and a graphic control extension.
inline constexpr size_t kGifImageWidthAt = 5;
inline constexpr size_t kGifImageHeightAt = 7;
inline constexpr size_t kGifControlDelayAt = 4;

} // namespace vp::testing
