// Makes the capture source of a backend. The one place that knows every source, so the capture
// thread, the picker and the command-line tool name only the interface. Any thread.
#pragma once

#include "platform/CaptureSource.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vp {

struct CaptureSourceOptions {
    std::string display;   // X11: the display to grab; empty for $DISPLAY
    std::string tokenPath; // portal: the file that keeps the desktop's restore token
    // Portal: set to 1 to stop waiting for the desktop's sharing dialog (the recording was
    // stopped meanwhile); open() then fails.
    const std::atomic<uint8_t>* cancel = nullptr;
    // Portal: the window the sharing dialog belongs to (PortalParentWindow's form); empty for
    // none.
    std::string parentWindow;
    // Portal: told why a new restore token could not be written (the dialog shows again next
    // time); nothing is told when unset.
    std::function<void(const std::string& why)> tokenNotKept;
};

// The restore token's file name in the data folder.
inline constexpr const char* kScreenCastTokenFile = "ScreenCast.token";

// None, with a reason, when this build lacks the backend (the portal needs the windowed build).
std::unique_ptr<CaptureSource>
MakeCaptureSource(CaptureBackend backend, const CaptureSourceOptions& options, std::string* error);

// The source of a recording, ready to hand to its capture thread.
struct RecordingSource {
    std::unique_ptr<CaptureSource> source; // none when it could not be made or opened
    bool opened = false; // opened here; otherwise the capture thread opens it for the region
    CaptureProblem problem = CaptureProblem::None;
    std::string error;
};

// A screen-cast source is made and opened here, on the calling thread, so that the desktop's
// sharing dialog belongs to this start; the X display's source is only made, because it belongs
// to the thread that opens it and the capture thread does. Call from the user-interface thread.
RecordingSource MakeRecordingSource(CaptureBackend backend, const CaptureSourceOptions& options,
                                    const CaptureRequest& request);

} // namespace vp
