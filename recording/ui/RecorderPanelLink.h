// What the recording toolbar asks of the recorder panel: hide it when a recording starts, show it
// again when the recording is finished, and run its start command when the hotkey is pressed
// while idle. The panel implements it; tests stand a double in its place. User-interface thread.
#pragma once

namespace vp {

class RecorderPanelLink {
public:
    virtual void HidePanel() = 0;
    virtual void ShowPanel() = 0;
    // The panel's start command (1068): places the frame, then starts the toolbar's recording.
    virtual void RunStartCommand() = 0;

protected:
    ~RecorderPanelLink() = default;
};

} // namespace vp
