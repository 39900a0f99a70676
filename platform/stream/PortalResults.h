// What the desktop's screen-cast portal answers, in plain values: the streams of a started
// session, the restore token, and the texts for its response codes. The D-Bus side fills these;
// the choices made from them live here so they can be checked without a desktop. Any thread.
#pragma once

#include "platform/CaptureSource.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vp {

// The portal's source types, as it numbers them.
inline constexpr uint32_t kPortalMonitorSource = 1;

struct PortalStream {
    uint32_t nodeId = 0;
    std::optional<Point> position; // on the desktop, logical units
    std::optional<Point> size;     // x = width, y = height, logical units
    std::optional<uint32_t> sourceType;
};

struct PortalStartResult {
    std::vector<PortalStream> streams;
    std::optional<std::string> restoreToken;
};

// The one stream to record. A session asks for one monitor, so a single stream is taken whatever
// its label (xdg-desktop-portal-wlr 0.7 labels the monitor it shares as a window). Of several,
// the last monitor stream is taken, since KDE's portal has been seen to answer with leftover
// streams ahead of the one just chosen (a stream without a type counts as a monitor), and the
// last stream where none is labelled a monitor. None only when there is no stream.
std::optional<PortalStream> ChooseStream(const std::vector<PortalStream>& streams);

// The token to keep after a Start: tokens are single-use, so the new one replaces the old, and
// an answer without one leaves nothing (the next session shows the dialog again).
std::string TokenToKeep(const PortalStartResult& result);

// The monitor's place on the desktop, logical units: as the portal reports it, else the
// stream's own pixel size at the origin (some portals report no position or size).
Rect StreamMonitor(const PortalStream& stream, int pixelWidth, int pixelHeight);

// The portal's cursor modes, as it numbers them (bits of AvailableCursorModes).
inline constexpr uint32_t kPortalCursorHidden = 1;
inline constexpr uint32_t kPortalCursorEmbedded = 2;

// The cursor mode to ask for, of those the portal offers: the pointer drawn into the pictures
// when it is wanted and offered, else left out. None when the portal offers neither (it then
// uses its own default).
std::optional<uint32_t> ChooseCursorMode(uint32_t availableModes, bool pointer);

// The portal's Response codes: 0 went through, 1 the user cancelled, 2 it failed.
// Empty for 0; otherwise a sentence for the user naming `step` ("choosing the screen").
std::string PortalResponseMessage(uint32_t response, const std::string& step);
// The portal (or its ScreenCast interface) is not on the session bus.
std::string PortalMissingMessage();

// The window a portal dialog is tied to, so the desktop shows the dialog above it (and above a
// full-screen program that has the focus), as the portal names it in `parent_window`.
struct PortalParent {
    enum class Kind { None, X11, Wayland };
    Kind kind = Kind::None;
    uint64_t x11Window = 0;    // the X window (an XWayland one on a Wayland desktop)
    std::string waylandHandle; // a handle exported through xdg-foreign
};
// "x11:<XID in hex>" or "wayland:<handle>"; empty when there is no window to name (the portal
// then shows its dialog on its own).
std::string PortalParentWindow(const PortalParent& parent);

// A restore token as stored in its file: one line of printable text; empty when unusable.
std::string ParseStoredToken(const std::string& fileText);

} // namespace vp
