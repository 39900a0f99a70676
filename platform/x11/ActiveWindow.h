// Whether the window manager's active window is another program's full-screen window: its frame
// covers exactly one of the given monitors, or it is in the full-screen state. No active window
// or no window manager means no. Its own X connection, opened on first use; user-interface
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vp {

struct ScreenArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0; // X pixels
};

// `ownPid` marks our own windows (their _NET_WM_PID), which never count.
bool ActiveWindowCoversScreen(const std::vector<ScreenArea>& monitors, int64_t ownPid,
                              const std::string& display = {});

} // namespace vp
