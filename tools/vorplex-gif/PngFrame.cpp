/*
 * Reads a PNG through libpng's simplified API in two steps, header first and pixels second, so
 * that the size can be checked and the buffer allocated in between.
 */
#include "tools/vorplex-gif/PngFrame.h"

#include <png.h>

#include <cstring>

namespace vp {

bool ReadPngFrame(const std::string& path, PngFrame& frame, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return false;
    }
    // Must be set before the size macros and the final read, which all depend on it: at four bytes
    // a pixel, a picture 100 wide has rows of 400 bytes.
    image.format = PNG_FORMAT_BGRA;
    if (image.width == 0 || image.height == 0 || image.width > 65535 || image.height > 65535) {
        png_image_free(&image);
        error = "unsupported picture size";
        return false;
    }
    frame.width = static_cast<int32_t>(image.width);
    frame.height = static_cast<int32_t>(image.height);
    frame.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    // A negative stride asks libpng for the rows from the bottom line up.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, frame.pixels.data(), stride, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace vp
