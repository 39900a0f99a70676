// The body of a recording's capture thread: copies the job's region of the screen into the store
// at 1000 / fps millisecond intervals until the stop flag comes, while its own FrameWriterThread
// prepares and writes the frames. Runs on its own thread; talks to others only through the job's
// flags and the store's counters.
#pragma once

#include "recording/CaptureJob.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vp {

class ScreenGrabber;

// Takes the job and frees it at the end. Sets the finished flag to 0 at its start and to 1 as its
// last act, after the writer has written every captured frame; the caller clears the stop flag
// before it starts the thread. Without a source to record from (none made, or one that cannot
// be opened: no X display) no frame is taken, but the writer still runs (creating the clip) and the
// flag is still set. A source that ends (a stream that changed size) ends the recording by itself.
void CaptureThread(std::unique_ptr<CaptureJob> job);

// The region [left, right) x [top, bottom) of the screen, bottom row first, the part outside the
// screen black; false (nothing copied) for an empty region.
bool CopyScreenRect(ScreenGrabber& grabber, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, std::vector<uint8_t>& screen);

} // namespace vp
