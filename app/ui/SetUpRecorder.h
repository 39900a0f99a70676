// The one-time creation of the recorder's windows: the region frame, the recording toolbar, the
// recorder panel with the works library, and the share dialog. They live for the whole process,
// are shown and hidden, never recreated, and go away only at exit. User-interface thread only.
#pragma once

#include "platform/DesktopSession.h"
#include "settings/GameProfile.h"

#include <functional>
#include <string>

namespace vp {

struct ThumbnailIndex;

struct RecorderContext {
    DesktopSession desktop;               // decided once at start-up
    GameProfile profile;                  // the display name and the forum button
    ThumbnailIndex* thumbnails = nullptr; // the program's thumbnail database, loaded at start
    std::function<void()> closeProgram;   // closes the main frame
    // A recording started (true) or ended: the tray shows it.
    std::function<void(bool recording)> recordingChanged;
};

// Creates the windows on the first call and shows the recorder panel on every call.
void SetUpRecorder(const RecorderContext& context);
// Does what the hotkey does (start or stop a recording; nothing while a dialog of ours is open),
// for `vorplex --toggle`. Nothing before the windows exist.
void ToggleRecording();
// What the pause hotkey does (`vorplex --pause`), the cancel (`vorplex --cancel`, the tray's
// "取消录像"), and whether a recording runs. Nothing, or false, before the windows exist.
void PauseRecording();
void CancelRecording();
bool RecordingRuns();
// Writes "Vorplex.ini" unless it was written already (the desktop session is ending).
void SaveRecorderSettings();
// Stops every conversion and destroys the works' tiles (waits for their threads).
void StopRecorderWork();
// Destroys the windows; the toolbar writes the settings once on its way.
void TearDownRecorder();

} // namespace vp
