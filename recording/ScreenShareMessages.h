// What the user is told on a Wayland desktop when the desktop's screen sharing stands in the way:
// each message says what happened and what to do next, and the program stays as it was. Worked
// out without a window, in Chinese marked for translation in the context "Recording"; any thread.
#pragma once

#include "platform/CaptureSource.h"
#include "platform/ShownText.h"

namespace vp {

inline constexpr char kScreenShareTitle[] = VP_TRANSLATE_NOOP("Recording", "屏幕共享");

// Why a recording (or the region picker's picture) could not start, in the user's language
// throughout, with the advice that fits the kind of failure. The portal's own English account
// is not shown: it stays for the command-line tool, which speaks English.
const char* ScreenShareProblemText(CaptureProblem problem);
// The recording went ahead on the whole shared monitor, its frame's place being unclear there.
const char* WholeMonitorRecordedText();
// A Wayland desktop without XWayland (or the user chose native Wayland windows): what the user
// gets there instead of the placed frame, and how to have it back.
const char* NoXWaylandText();

} // namespace vp
