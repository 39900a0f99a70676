// What the end-to-end tests run the program on and drive it with: a private Xvfb display with the
// openbox window manager, the program started as a user would (its own data folder, another
// working directory), a view of its windows through the X server, and real input through XTest
// (xdotool). One session per test; every wait is for a condition, bounded by a generous timeout.
#pragma once

#include "platform/Geometry.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace vp::e2e {

constexpr std::chrono::milliseconds kPatience{90000};

// The width of the sessions' screen (1920 x 1080) and where the program puts its panel on it.
constexpr int kScreenWidth = 1920;
inline const Rect kPanel = Rect::fromSize(kScreenWidth - 250, 100, 230, 600);

// Polls the condition every few milliseconds until it holds or the patience runs out.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds patience = kPatience);

class Process {
public:
    Process() = default;
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::filesystem::path& workingDirectory);
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    pid_t pid() const { return m_pid; }
    bool running();
    // Waits for the end; the exit status, or minus the signal that killed it, or nullopt (patience
    // ran out).
    std::optional<int> wait(std::chrono::milliseconds patience = kPatience);
    void signal(int number);

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

struct WindowState {
    unsigned id = 0;
    std::string title;
    bool viewable = false;
    bool overrideRedirect = false; // out of the window manager's hands, never its active window
    vp::Rect rect;                 // in root coordinates
};

class XSession {
public:
    // Starts Xvfb at 1920x1080 and openbox, and points DISPLAY at it for this process.
    XSession();
    // The same on a screen around `monitors`, each a RandR monitor of its own (the first named
    // after the screen's one output), as a desk of several monitors shows them to the programs.
    explicit XSession(const std::vector<vp::Rect>& monitors);
    // Watches and drives an X display that is already there (XWayland under a Wayland desktop,
    // whose compositor is the window manager); nothing is started or ended.
    explicit XSession(const std::string& display);
    ~XSession();

    const std::string& display() const { return m_display; }
    // Every window of the process (by its _NET_WM_PID), mapped or not.
    std::vector<WindowState> windowsOf(pid_t pid);
    std::optional<WindowState> window(unsigned id);
    // From now on the server queues the root window's structure events, so that what a window
    // went through can be counted afterwards even if this process was slow to look.
    void watchRoot();
    // How many times the window was taken in by the window manager (reparented into a frame of
    // its own), which happens each time a hidden top-level window is shown, since watchRoot.
    int timesShown(unsigned id);
    // The window manager's active window (_NET_ACTIVE_WINDOW), 0 when none.
    unsigned activeWindow();
    // The child of the root window that holds the window (the window manager's frame around it,
    // or the window itself), and the one on top at a point of the screen; 0 when none.
    unsigned topLevelOf(unsigned id);
    unsigned topLevelAt(int x, int y);
    // The screen's pixels in the rectangle, 0xRRGGBB row by row; empty when they cannot be read.
    std::vector<uint32_t> screenPixels(const vp::Rect& rect);
    // Runs xdotool with the arguments (real input through XTest); true when it succeeded.
    bool xdotool(const std::string& arguments);
    // Ends the X server at once, as at the end of a desktop session; every client loses its
    // connection. Nothing above may be called afterwards.
    void killServer();
    // Draws `wanted` on the region picker with real input (a press 4 pixels up and left of it,
    // where the picker starts its rectangle 4 pixels in, a drag, and a double click inside) until
    // `accepted` holds; the picker may still be settling when first shown, so it tries three times.
    bool pickRectangle(const vp::Rect& wanted, const std::function<bool()>& accepted);
    // Runs xrandr with the arguments on this display; true when it succeeded.
    bool xrandr(const std::vector<std::string>& arguments);

private:
    Process m_xvfb;
    Process m_openbox;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
    std::map<unsigned, int> m_shown; // reparentings into a window manager frame, by window
};

// The program as a user starts it: XDG_DATA_HOME and XDG_RUNTIME_DIR below `home`, started from
// `workingDirectory`.
class Vorplex {
public:
    Vorplex(const std::filesystem::path& home, const std::filesystem::path& workingDirectory);

    std::filesystem::path dataDirectory() const { return m_home / "share" / "Vorplex"; }
    // `launcher` goes before the program on the command line (setpriv, to start it as another
    // user, say), `arguments` after it (--toggle). `environment` overrides the variables set
    // here and the test's own (an empty value unsets one).
    Process start(const std::vector<std::string>& launcher = {},
                  const std::vector<std::string>& arguments = {},
                  const std::map<std::string, std::string>& environment = {}) const;

private:
    std::filesystem::path m_home;
    std::filesystem::path m_workingDirectory;
};

// Width and height from a GIF file's header; nullopt when it is not a GIF.
std::optional<std::pair<int, int>> GifSize(const std::filesystem::path& path);
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder,
                                           const std::string& extension);
// Waits for the data folder's one finished work: a single GIF in gif/ and no clip left in movies/.
// The GIF's path, or the empty path when none finished in time.
std::filesystem::path WaitForOneFinishedGif(const std::filesystem::path& data);

} // namespace vp::e2e
