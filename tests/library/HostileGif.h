// A GIF built byte by byte as a hostile one comes: very many frames of one pixel each on a large
// logical screen, so that every frame a viewer composes costs the whole screen. For the trim's
// tests. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace vp::testing {

inline std::string HostileGif(int frames, uint16_t screenWidth, uint16_t screenHeight) {
    std::string gif = "GIF89a";
    const auto word = [&gif](uint16_t value) {
        gif += char(value & 0xFF);
        gif += char(value >> 8);
    };
    word(screenWidth);
    word(screenHeight);
    gif += std::string("\x80\x00\x00", 3);             // a global table of two colours
    gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6); // black, white
    for (int i = 0; i < frames; ++i) {
        gif += std::string("\x21\xF9\x04\x00\x02\x00\x00\x00", 8); // 20 ms
        gif += '\x2C';
        word(uint16_t(i % screenWidth));
        word(uint16_t(i / screenWidth % screenHeight));
        word(1);
        word(1);
        gif += '\x00';
        // Code size 2: clear, colour 1, end, in three-bit codes.
        gif += std::string("\x02\x02\x4C\x01\x00", 5);
    }
    gif += '\x3B';
    return gif;
}

} // namespace vp::testing
