// What the recorder panel asks of the other recorder windows and of the rest of the program: the
// region frame, the recording toolbar, the works page, the region picker, the settings dialog,
// the share dialog and the end of the program. The recorder set-up implements it over the real
// windows; tests stand a double in its place. User-interface thread only.
#pragma once

#include "platform/Geometry.h"
#include "settings/RecorderSettings.h"

#include <optional>
#include <string>

class QWidget;

namespace vp {

class CapListHost {
public:
    // The region frame. Rectangles are X pixels; the frame's inside is the recording region.
    virtual void ShowFrame() = 0; // without taking the focus
    virtual void HideFrame() = 0;
    virtual bool FrameVisible() const = 0;
    virtual void MoveFrame(const Rect& window) = 0;
    // The frame's border widths as left, top, right and bottom.
    virtual Rect FrameBorders() const = 0;

    // The recording toolbar.
    virtual void ShowToolbar() = 0;
    virtual void HideToolbar() = 0;
    virtual void PlaceToolbar() = 0;
    // Starts a recording, or finishes the running one (the toolbar's OK command).
    virtual void StartRecording() = 0;
    virtual bool Recording() const = 0;
    virtual void SetToolbarLabel(const std::string& textUtf8) = 0;
    virtual const RecorderSettings& Settings() const = 0;

    // The "我的作品" page (the works library) as a child of `parent`, sized width x height.
    virtual QWidget* CreateLibraryPage(QWidget* parent, int width, int height) = 0;
    // Runs the region picker modally; the picked rectangle in X pixels, none when cancelled.
    virtual std::optional<Rect> PickRegion() = 0;
    // Runs the settings dialog modally on the live settings.
    virtual void RunSettingsDialog() = 0;
    virtual void HideShareDialog() = 0;
    // Stops every running conversion and destroys all tiles; returns when their threads ended.
    virtual void StopConversionsAndTiles() = 0;
    // Closes the main frame, which ends the program.
    virtual void CloseProgram() = 0;
    // The active window of the desktop covers the whole screen (a full-screen game or video).
    virtual bool ForegroundCoversDesktop() const = 0;

protected:
    ~CapListHost() = default;
};

} // namespace vp
