// Small animated GIFs for the share tests and benchmarks, written with the program's own GIF
// writer: frames of a few colours, or of noise when a file of some size is wanted.
#pragma once

#include "gifmaking/GifWriter.h"

#include <cstdio>
#include <random>
#include <string>

namespace vp::testing {

// Writes `frames` frames of width x height; noise makes every byte count towards the size.
inline bool WriteTestGif(const std::string& path, int width, int height, int frames,
                         bool noise = false) {
    GifImages gif;
    gif.width = width;
    gif.height = height;
    for (int i = 0; i < 255; ++i) {
        gif.palette[i][0] = static_cast<uint8_t>(i * 7);
        gif.palette[i][1] = static_cast<uint8_t>(i * 13);
        gif.palette[i][2] = static_cast<uint8_t>(i * 29);
    }
    std::mt19937 random(1234);
    for (int f = 0; f < frames; ++f) {
        GifImage image;
        image.delayCs = 10;
        image.indexes.resize(static_cast<size_t>(width) * height);
        for (size_t p = 0; p < image.indexes.size(); ++p)
            image.indexes[p] = static_cast<uint8_t>(noise ? random() % 255 : (p / width + f) % 8);
        gif.images.push_back(std::move(image));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = WriteGif(gif, file, nullptr, nullptr, 1);
    return std::fclose(file) == 0 && ok;
}

} // namespace vp::testing
