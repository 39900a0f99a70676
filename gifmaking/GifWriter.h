// Writes palette images as one looping GIF89a file with giflib: the shared palette as the global
// colour table, a NETSCAPE2.0 loop extension, and per image a graphic control extension (disposal
// 0, its delay, index 255 transparent where asked) and the image at (0, 0) with no local table.
// Called on the conversion thread.
#pragma once

#include "gifmaking/GifImages.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vp {

// Encodes into an open file (the caller opens it, so the user's umask decides its permissions).
// False when an image is missing, the encoder fails, a write fails, memory runs out or cancel is
// raised; throws nothing. Images are coded on `threads` threads (0: one per processor, fewer when
// no more can be started); the bytes are the same for any number.
bool WriteGif(const GifImages& images, std::FILE* file, std::atomic<float>* progress = nullptr,
              const std::atomic<uint8_t>* cancel = nullptr, uint32_t threads = 0);

} // namespace vp
