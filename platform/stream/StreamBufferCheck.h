// What the compositor says about one screen-cast buffer, as plain numbers, and the check that
// turns it into a picture to copy or refuses it. The numbers come from another process, so none is
// trusted: the check never divides by zero, never overflows and never lets a read leave the
// mapping. Built without PipeWire so that made-up buffers test it; the stream thread calls it for
// every buffer. Values; any thread.
#pragma once

#include "platform/stream/StreamFrame.h"

#include <cstdint>
#include <optional>

namespace vp {

// The largest picture side asked of the compositor; a buffer claiming more is not ours.
inline constexpr uint32_t kStreamSideMaxPixels = 16384;

struct StreamBufferFacts {
    const void* data = nullptr;  // the mapping of the buffer's first data block
    uint32_t maxSizeBytes = 0;   // its length
    uint32_t chunkOffset = 0;    // where the valid bytes start, modulo maxSizeBytes
    uint32_t chunkSizeBytes = 0; // how many there are
    int32_t chunkStride = 0;     // bytes from one row to the next; 0 for width * 4
    bool corrupted = false;      // the chunk or the buffer's header says so
    uint32_t streamWidth = 0;    // the size agreed for the stream
    uint32_t streamHeight = 0;
    StreamPixelFormat format = StreamPixelFormat::BGRx;
    struct Crop {
        int32_t x = 0;
        int32_t y = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };
    std::optional<Crop> crop; // the compositor's crop rectangle, when it sent one
    uint32_t transform = 0;   // as StreamTransform numbers it
};

// The picture `facts` describe, ready for UprightSize and CopyStreamRegion. False, leaving
// `picture` unspecified, for a buffer to refuse: no mapping or an empty one, a corrupted or empty
// chunk, a chunk that reaches past its mapping, rows that do, a size beyond what was asked, a
// stride shorter than a row, a crop wholly outside the stream (one partly outside is cut to it),
// or a transform PipeWire does not define.
bool CheckStreamBuffer(const StreamBufferFacts& facts, StreamBuffer& picture);

} // namespace vp
