// Makes the capture source of a backend. The one place that knows every source, so the capture
// thread, the picker and the command-line tool name only the interface. Any thread.
#pragma once

#include "platform/CaptureSource.h"

#include <atomic>
#include <memory>

namespace vp {

struct CaptureSourceOptions {
    std::string display;   // X11: the display to grab; empty for $DISPLAY
    std::string tokenPath; // portal: the file that keeps the desktop's restore token
    // Portal: set to 1 to stop waiting for the desktop's sharing dialog (the recording was
    // stopped meanwhile); open() then fails.
    const std::atomic<uint8_t>* cancel = nullptr;
};

// The restore token's file name in the data folder.
inline constexpr const char* kScreenCastTokenFile = "ScreenCast.token";

// None, with a reason, when this build lacks the backend (the portal needs the windowed build).
std::unique_ptr<CaptureSource>
MakeCaptureSource(CaptureBackend backend, const CaptureSourceOptions& options, std::string* error);

} // namespace vp
