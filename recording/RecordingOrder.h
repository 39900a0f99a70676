// What one recording is asked to do, copied by RecordingSession when it starts: the rate, the
// length, the countdown, the size limits of the frames, the watermark and the logo, the pointer,
// the region and the store's limits. Changing the settings during a recording changes nothing of
// it. A plain value; any thread.
#pragma once

#include "gifmaking/FrameStore.h"
#include "platform/Geometry.h"
#include "recording/CaptureJob.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace vp {

struct RecordingOrder {
    int32_t fps = 8;              // 1 to 12
    int32_t lengthSeconds = 6;    // the recorded time, pauses left out
    int32_t countdownSeconds = 0; // before the first frame; 0 for none
    double widthMax = 480;        // the size limits of the prepared frames
    double heightMax = 320;
    std::string sign;        // the watermark text
    FrameDecorator decorate; // paints the watermark and the logo; none draws nothing
    bool pointer = false;    // the pointer drawn into the frames
    Rect region;             // in the source's pixels
    // The source was opened by the caller (a screen-cast, whose sharing dialog belongs to the
    // caller's thread); otherwise the capture thread opens it for the region.
    bool sourceOpened = false;
    int32_t storeFrames = FrameStore::kMaxFrames; // frames beyond it are not taken
    // Where the frames go. Empty: a new clip "movies/<name>.clip" named after `startedAt`, moving
    // on past the names `nameTaken` knows and the names the files hold. Otherwise a clip the
    // caller made, which the frames are appended to and which the session never deletes.
    std::string clipPath;
    std::time_t startedAt = 0;
    std::function<bool(const std::string&)> nameTaken;
    std::string moviesFolder; // the clips' folder as the user is told it (absolute)
};

} // namespace vp
