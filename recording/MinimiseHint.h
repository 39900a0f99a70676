// The hint of the panel's minimise button. Without a system tray no icon brings the panel back, so
// the hint names a way back that exists on this machine: the menu entry where one is installed,
// else the command that starts the program. Windowless; any thread (it reads the environment and
// the file system).
#pragma once

#include "platform/ShownText.h"

#include <functional>
#include <string>

namespace vp {

// What this machine offers to bring the panel back.
struct WaysBack {
    bool trayAvailable = false;
    bool menuEntryInstalled = false;
    // What a terminal runs to reach the program: "vorplex" when that is on PATH, else the
    // program's own path.
    std::string command;
};

// The name of the program's menu entry in an applications folder.
inline constexpr char kMenuEntryFileName[] = "org.vorplex.Vorplex.desktop";

// Looks the ways up: the menu entry in the user's applications folder ($XDG_DATA_HOME, else
// ~/.local/share) or the system's ($XDG_DATA_DIRS, else /usr/local/share and /usr/share), and
// "vorplex" as an executable file in a folder of $PATH. `environment` answers a variable's value
// (empty: unset); `programPath` is the program's own file.
WaysBack FindWaysBack(bool trayAvailable,
                      const std::function<std::string(const char*)>& environment,
                      const std::string& programPath);
// The same for this process, from its environment and /proc/self/exe.
WaysBack FindWaysBack(bool trayAvailable);

// The hint, for the window to show translated; .chinese() is its Chinese.
ShownText MinimiseHint(const WaysBack& ways, const std::string& displayName);

} // namespace vp
