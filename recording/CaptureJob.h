// One recording's orders to the capture thread: the store to fill, the rate, the watermark, the
// screen region and the flags shared with the recording's session. Made by RecordingSession
// alone, owned by CaptureThread from its start on and freed by it when it ends.
#pragma once

#include "gifmaking/FrameStore.h"
#include "platform/CaptureSource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vp {

// Draws over a prepared frame (width x height x 4 bytes, bottom row first): the watermark text
// and the logo. Called on the frame writer's thread only.
using FrameDecorator = std::function<void(uint8_t* pixels, int32_t width, int32_t height)>;

struct CaptureJob {
    FrameStore* store = nullptr; // belongs to the session, outlives the threads
    int32_t fps = 8;             // 1 to 12
    std::string sign;            // the watermark text
    int32_t left = 0, top = 0, right = 0, bottom = 0; // screen coordinates
    std::atomic<uint8_t>* finished = nullptr;         // set to 1 as the thread's last act
    std::atomic<uint8_t>* stop = nullptr;             // set by the session to end the recording
    // No frame is taken before it is 1: the session sets it once the program's own windows have
    // left the region. None: frames are taken from the start.
    std::atomic<uint8_t>* screenClear = nullptr;
    // While it is 1 the recording is paused: no frame is taken, and a frame whose copy was under
    // way when the pause came is dropped. None: never paused.
    std::atomic<uint8_t>* paused = nullptr;
    // Called on the capture thread right after `finished` is set, so the session's owner hears
    // of the end once instead of polling; none calls nothing.
    std::function<void()> onFinished;
    // The size limits of the prepared frames, read once at the start.
    double widthMax = 480;
    double heightMax = 320;
    // The watermark painter; none draws nothing (windowless builds and tests).
    FrameDecorator decorate;
    // The pointer drawn into the frames (told to a source the thread opens; an opened source
    // was told so when it was opened).
    bool pointer = false;
    // The source to record the region from (the capture-source factory makes it); the thread
    // closes it when the recording ends. None: nothing can be recorded, no frame is taken.
    std::unique_ptr<CaptureSource> source;
    // The source was opened by its maker (a screen-cast stream, whose dialog belongs to the
    // user-interface thread); otherwise the thread opens it, as a source belongs to the thread
    // that opens it (the X display's).
    bool sourceOpened = false;
};

} // namespace vp
