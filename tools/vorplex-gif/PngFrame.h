// Reads a picture file (PNG) into the program's pixel layout: 32-bit blue, green, red, alpha,
// rows from the bottom line up. Used by the command-line tool only, on its one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vp {

struct PngFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// False with a reason in `error` when the file cannot be read as a picture.
bool ReadPngFrame(const std::string& path, PngFrame& frame, std::string& error);

} // namespace vp
