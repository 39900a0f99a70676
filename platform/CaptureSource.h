// Where a recording's pixels come from: the X server's screen or a desktop's screen-cast stream.
// Every source hands out today's frames: 32-bit blue, green, red, 255 pixels, bottom row first,
// black where the region leaves the screen. A source belongs to the one thread that opens it (the
// capture thread, or the picker's user-interface thread for its one frozen picture).
#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vp {

struct CaptureRequest {
    // In the source's own pixels (X pixels, or the stream's pixels); empty for the whole screen.
    Rect region;
    int fps = 8; // how often the caller will ask for a frame
    // A screen-cast source under XWayland: the X screens (X pixels) the region is given in. The
    // region is then mapped onto the shared monitor's pixels once the stream's size is known.
    std::vector<Rect> x11Screens = {};
    // The pointer drawn into the pictures, where the source can (by default it is left out).
    bool pointer = false;
};

// Why open() failed, for the user's message.
enum class CaptureProblem {
    None,
    Cancelled,    // the user cancelled the desktop's sharing dialog
    GivenUp,      // the recording was stopped while the desktop's dialog was open: nothing to say
    NoPortal,     // no screen-cast portal on the session bus
    OtherMonitor, // the region lies on a monitor other than the shared one
    NoAnswer,     // the desktop's dialog went unanswered for as long as it is waited for
    PortalFailed, // the desktop's portal refused, failed or stopped
    NoStream,     // the portal went through but shared no stream
    StreamFailed, // the stream could not be connected, or sent no picture
    Failed,       // anything else (the reason says what)
};

class CaptureSource {
public:
    virtual ~CaptureSource() = default;

    // False with a reason the user can act on (no display, the sharing dialog cancelled, a
    // missing package). The region is fixed from here on.
    virtual bool open(const CaptureRequest& request, std::string* error) = 0;
    // The whole screen this source records, in its pixels; empty before open.
    virtual Rect screen() const = 0;
    // The region being recorded: the request's, or the whole screen for an empty one.
    virtual Rect region() const = 0;
    // The newest picture of the region (width x height x 4 bytes). False when none can be had:
    // a lost display, or a stream that stopped or changed size (see ended()).
    virtual bool grab(std::vector<uint8_t>& pixels) = 0;
    // True once the source can give no more frames of this region; the recording ends then with
    // the frames it has.
    virtual bool ended() const = 0;
    // After a failed open: what kind of failure it was.
    virtual CaptureProblem problem() const { return CaptureProblem::None; }
    // After a successful open: what the user should know about what is recorded (the whole
    // monitor in place of the region); empty when nothing.
    virtual bool recordsWholeMonitorInstead() const { return false; }
};

enum class CaptureBackend { X11, Portal };

// The backend by name ("x11", "portal"); none for anything else.
std::optional<CaptureBackend> CaptureBackendNamed(const std::string& name);

} // namespace vp
