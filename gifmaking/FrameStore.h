// The hand-over of captured frames from the capture thread to the clip writer of one recording.
// The capture thread fills slot `count` completely, then publishes it by raising `count` (release);
// the writer reads a slot only below `count` (acquire) and alone advances `next`. The recording
// toolbar creates the store and destroys it once the writer has drained it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vp {

struct FrameRecord {
    std::string name; // stays empty in clips; the work's name in the thumbnail database
    uint8_t flag = 0;
    int32_t capturedWidth = 0; // the region's size at capture time
    int32_t capturedHeight = 0;
    int32_t width = 0; // the size after scaling, written to the clip
    int32_t height = 0;
    int32_t delayMs = 0;         // 1000 / fps
    int64_t capturedAtUs = 0;    // when the screen was copied, on the steady clock
    std::vector<uint8_t> pixels; // BGRA, bottom row first; the clip writer frees it
    std::vector<uint8_t> screen; // the raw copy of the region until the writer has prepared it
};

struct FrameStore {
    static constexpr int32_t kMaxFrames = 1000;

    explicit FrameStore(int32_t slotCount = kMaxFrames) : frames(static_cast<size_t>(slotCount)) {}

    std::atomic<int32_t> count{0}; // frames captured; written by the capture thread only
    std::vector<FrameRecord> frames;
    std::atomic<int32_t> next{0}; // the next frame to write; written by the writer only
    std::string name;             // the local time at start, "2014.01.14.11.06.50"
    std::string clipPath;         // "movies/<name>.clip"
    // Raised by the writer when the clip could not be opened or a frame could not be written (a
    // full disk): the clip keeps the frames before it and the rest of the recording is dropped.
    // `writeError` is the system's error number of that failure (0 when it gave none); both are
    // set before writeFailed is raised.
    std::atomic<uint8_t> writeFailed{0};
    std::atomic<int> writeError{0};
    std::atomic<int32_t> framesWritten{0}; // whole records in the clip; written by the writer only

    // The picture of frame 0 for the works library, empty until frame 0 has been written.
    std::vector<uint8_t> thumbnail;
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
};

} // namespace vp
