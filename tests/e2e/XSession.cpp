/*
 * Starts programs for end-to-end tests, drives them through X input and reads back what they show
 * and write. Process owns one child from fork to reaping, and WaitFor polls whatever finishes in
 * its own time: a child's end, the window manager, a file. XSession either builds a desktop from
 * Xvfb, optional monitors and openbox, in that order, or joins a running display, then queries
 * windows over one xcb connection and sends input through xdotool. Vorplex starts the program with
 * data and runtime folders under a given home, and the GIF helpers look at what it leaves on disk.
 * watchRoot must come before the showings that timesShown is to count.
 */
#include "tests/e2e/XSession.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vp::e2e {

// The condition is tested before the clock, so it runs at least once even with no patience. The
// deadline is looked at only between calls: a condition that blocks holds the wait up.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return true;
}

// The child gets this process's environment with env laid over it. Everything execve needs is
// built before the fork, so the child only makes plain system calls.
Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env,
                 const std::filesystem::path& workingDirectory) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        // An empty value removes the variable, so {"QT_QPA_PLATFORM", ""} starts the child without
        // it even if the parent has it. A variable that is set but empty cannot be passed this
        // way.
        if (value.empty())
            merged.erase(name);
        else
            merged[name] = value;
    }
    // All strings are in place before any pointer to them is taken; a later push_back could move
    // them and leave envp dangling.
    std::vector<std::string> envText;
    for (const auto& [name, value] : merged)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // execve wants writable char pointers, which the const argv cannot give.
    std::vector<std::string> argvCopy = argv;
    for (std::string& a : argvCopy)
        args.push_back(a.data());
    args.push_back(nullptr);

    // posix_spawn has no portable way to change directory; a fork does.
    const pid_t pid = ::fork();
    // The child must leave through _exit or execve, never by returning into the test code. Status
    // 126 means the working directory could not be entered, 127 that the program could not be
    // executed.
    if (pid == 0) {
        if (::chdir(workingDirectory.c_str()) != 0)
            ::_exit(126);
        // Standard input reads as empty, so a child cannot wait for the terminal. execve does not
        // search PATH: the first argument must be a path, and a relative one counts from the new
        // working directory.
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    // If fork failed this is -1, which running() reports as not running and the destructor leaves
    // alone.
    m_pid = pid;
}

Process::~Process() {
    // A child whose status is known has been reaped and its pid may belong to another process by
    // now, so only an unreaped one is killed. The waitpid keeps it from staying a zombie.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

// The source gives up the pid, or its destructor would kill the child that has just moved here.
Process::Process(Process&& other) noexcept : m_pid(other.m_pid), m_status(other.m_status) {
    other.m_pid = -1;
}

// The child held here before goes to the other object and ends with it; for a temporary, that is
// at the end of the assignment.
Process& Process::operator=(Process&& other) noexcept {
    std::swap(m_pid, other.m_pid);
    std::swap(m_status, other.m_status);
    return *this;
}

// Asking also reaps: the first call after the child's end stores its status, and later calls
// answer from that without touching the pid.
bool Process::running() {
    if (m_pid <= 0 || m_status)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        // An exit code is kept as it is and a signal's number is negated, so exit(3) gives 3 and
        // SIGKILL gives -9.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return false;
    }
    return true;
}

// Empty when patience runs out, with the child left running, and at once when there was never a
// child.
std::optional<int> Process::wait(std::chrono::milliseconds patience) {
    if (!WaitFor([this] { return !running(); }, patience))
        return std::nullopt;
    return m_status;
}

void Process::signal(int number) {
    // running() reaps a child that has already ended, so the signal cannot reach a stranger that
    // took over its pid.
    if (running())
        ::kill(m_pid, number);
}

namespace {

// The atom is created if the server does not know the name yet, so XCB_ATOM_NONE comes back only
// when the request fails. Each call waits for the server's answer.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

std::string propertyText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                         xcb_atom_t type) {
    // The length counts 32-bit units, so at most 4096 bytes of text are read. A property of
    // another type arrives without its bytes and gives an empty string, like a missing one.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
    std::string text;
    if (reply && reply->type != XCB_ATOM_NONE)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}

std::optional<uint32_t> propertyCardinal(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<uint32_t> value;
    // Type and length are both checked before the value is read as 32 bits; a missing or
    // differently typed property gives no value.
    if (reply && reply->type == XCB_ATOM_CARDINAL && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

} // namespace

XSession::XSession() : XSession(std::vector<Rect>{Rect::fromSize(0, 0, 1920, 1080)}) {}

XSession::XSession(const std::vector<Rect>& monitors) {
    // The screen reaches from the origin to the furthest right and bottom edges: two 1920x1080
    // monitors side by side, at 0 and at 1920, need 3840x1080.
    int width = 0, height = 0;
    for (const Rect& m : monitors) {
        width = std::max(width, m.right);
        height = std::max(height, m.bottom);
    }
    // Xvfb picks a free display number itself and writes it to the pipe end it inherits, so
    // sessions running side by side do not collide.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe");
    const std::string fd = std::to_string(pipeFds[1]);
    m_xvfb = Process({"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0",
                      std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                      "tcp", "-noreset"},
                     {}, "/");
    ::close(pipeFds[1]);
    // Zero-filled and never filled to its last byte, so the text stays terminated for atoi.
    char buffer[32] = {};
    ssize_t got = 0;
    // The number may arrive in pieces, so reading goes on until the newline. The parent's copy of
    // the write end is closed by then, so a server that dies ends the read instead of blocking it.
    while (got < static_cast<ssize_t>(sizeof buffer - 1)) {
        const ssize_t n = ::read(pipeFds[0], buffer + got, sizeof buffer - 1 - got);
        if (n <= 0 || std::memchr(buffer, '\n', got + n))
            break;
        got += n;
    }
    ::close(pipeFds[0]);
    // "99\n" becomes ":99". DISPLAY is then set for this process too, because children inherit its
    // environment.
    m_display = ":" + std::to_string(std::atoi(buffer));
    ::setenv("DISPLAY", m_display.c_str(), 1);

    m_connection = xcb_connect(m_display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection))
        throw std::runtime_error("cannot connect to " + m_display);
    if (monitors.size() > 1) {
        // Xvfb has one output; RandR monitors split its screen as a desk's outputs would.
        for (size_t i = 0; i < monitors.size(); ++i) {
            const Rect& m = monitors[i];
            // xrandr takes pixels/millimetres for each side, then the offset; a quarter of the
            // pixels serves as millimetres. A 1920x1080 monitor at 1920,0 becomes
            // "1920/480x1080/270+1920+0".
            const std::string geometry =
                std::to_string(m.width()) + "/" + std::to_string(m.width() / 4) + "x" +
                std::to_string(m.height()) + "/" + std::to_string(m.height() / 4) + "+" +
                std::to_string(m.left) + "+" + std::to_string(m.top);
            // The single output can belong to one monitor only, so the first gets it and the
            // others are made with none.
            if (!xrandr({"--setmonitor", "M" + std::to_string(i + 1), geometry,
                         i == 0 ? "screen" : "none"}))
                throw std::runtime_error("xrandr could not make monitor " + std::to_string(i + 1));
        }
    }
    m_openbox = Process({"/usr/bin/openbox", "--sm-disable"}, {{"DISPLAY", m_display}}, "/");
    // The window manager is up once it announces itself on the root window.
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const xcb_atom_t check = atom(m_connection, "_NET_SUPPORTING_WM_CHECK");
    WaitFor([&] {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        // Until the property exists the server answers with type none, so the type alone tells
        // that it has been set.
        const bool up = reply && reply->type == XCB_ATOM_WINDOW;
        std::free(reply);
        return up;
    });
}

// Joins a display that is already running: no server or window manager is started, and DISPLAY
// stays as it was.
XSession::XSession(const std::string& display) : m_display(display) {
    m_connection = xcb_connect(m_display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection))
        throw std::runtime_error("cannot connect to " + m_display);
}

XSession::~XSession() {
    if (m_connection)
        xcb_disconnect(m_connection);
    // The window manager is asked to end before the server it depends on. Whatever outlasts its
    // five seconds is killed when the Process members are destroyed.
    m_openbox.signal(SIGTERM);
    m_openbox.wait(std::chrono::milliseconds(5000));
    m_xvfb.signal(SIGTERM);
    m_xvfb.wait(std::chrono::milliseconds(5000));
}

// Drags out the rectangle and double-clicks its middle, up to three times, until accepted() holds.
// For 200,200 to 400,350 it presses at 196,196, passes 300,275 and releases at 400,350. A failing
// xdotool ends it at once; a drag that is not accepted within five seconds is repeated.
bool XSession::pickRectangle(const Rect& wanted, const std::function<bool()>& accepted) {
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    const int midX = (wanted.left + wanted.right) / 2, midY = (wanted.top + wanted.bottom) / 2;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!xdotool("mousemove " + at(wanted.left - 4, wanted.top - 4) +
                     " mousedown 1 mousemove " + at(midX, midY) + " mousemove " +
                     at(wanted.right, wanted.bottom) + " mouseup 1") ||
            !xdotool("mousemove " + at(midX, midY) + " click --repeat 2 --delay 80 1"))
            return false;
        if (WaitFor(accepted, std::chrono::seconds(5)))
            return true;
    }
    return false;
}

bool XSession::xrandr(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"/usr/bin/xrandr"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Process run(argv, {{"DISPLAY", m_display}}, "/");
    const std::optional<int> status = run.wait(std::chrono::seconds(30));
    // Running out of the 30 seconds counts as failure, and leaving the function then kills the
    // child.
    return status && *status == 0;
}

void XSession::killServer() {
    m_xvfb.signal(SIGKILL);
}

// Walks the window tree from the root. Below a window that names this pid the search stops, so a
// program's child windows are not listed separately; every other window is searched further.
std::vector<WindowState> XSession::windowsOf(pid_t pid) {
    xcb_connection_t* c = m_connection;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    std::vector<WindowState> found;
    std::vector<xcb_window_t> pending{xcb_setup_roots_iterator(xcb_get_setup(c)).data->root};
    while (!pending.empty()) {
        const xcb_window_t parent = pending.back();
        pending.pop_back();
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
        // A window can vanish between being listed and being asked about; it is skipped here, and
        // window() returns nothing for it below.
        if (!tree)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const std::optional<uint32_t> owner = propertyCardinal(c, children[i], pidAtom);
            if (owner && static_cast<pid_t>(*owner) == pid) {
                if (std::optional<WindowState> state = window(children[i]))
                    found.push_back(*state);
            } else {
                pending.push_back(children[i]); // a window manager's frame holds the client
            }
        }
        std::free(tree);
    }
    return found;
}

std::optional<WindowState> XSession::window(unsigned id) {
    xcb_connection_t* c = m_connection;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // A window's own geometry is relative to its parent, which may be the window manager's frame.
    // Translating its 0,0 to the root gives its place on the screen.
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr);
    std::optional<WindowState> state;
    // One failed request, as for a window destroyed meanwhile, makes the whole state empty rather
    // than partly filled.
    if (attributes && geometry && origin) {
        WindowState s;
        s.id = id;
        // Viewable means that the window and all its ancestors are mapped, so one inside a hidden
        // frame does not count.
        s.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        s.overrideRedirect = attributes->override_redirect != 0;
        s.rect =
            vp::Rect::fromSize(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        s.title = propertyText(c, id, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"));
        state = s;
    }
    std::free(attributes);
    std::free(geometry);
    std::free(origin);
    return state;
}

// Has the server report changes among the root's children to this connection. Earlier changes are
// not delivered later.
void XSession::watchRoot() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
    // No reply is awaited here, so without the flush the request could stay in xcb's buffer while
    // windows already appear.
    xcb_flush(m_connection);
}

// Counts how often a window was taken from the root into another parent, as a window manager does
// when it frames a window. One that is never reparented stays at 0.
int XSession::timesShown(unsigned id) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // The answer itself is not needed: waiting for it brings in all events the server sent before
    // it, so the polling below misses none of them.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
            auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            // A move back to the root is not a showing. The loop consumes events of every window,
            // so all are counted in m_shown, whichever id was asked for.
            if (reparent->parent != root)
                ++m_shown[reparent->window];
        }
        std::free(event);
    }
    return m_shown[id];
}

// Returns 0 when the property is missing or the request fails, and also when the window manager
// names no window as active.
unsigned XSession::activeWindow() {
    xcb_connection_t* c = m_connection;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    unsigned id = 0;
    if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
        id = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return id;
}

// Climbs from a window to its ancestor directly below the root, usually the window manager's
// frame. The result is the window itself if it has no frame, and 0 if a window has gone or 16
// steps were not enough.
unsigned XSession::topLevelOf(unsigned id) {
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, id), nullptr);
        if (!tree)
            return 0;
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return id;
        id = parent;
    }
    return 0;
}

unsigned XSession::topLevelAt(int x, int y) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Translating a point from the root to itself changes nothing, but the reply names the root's
    // child under that point. That is a frame where there is one, so compare it with topLevelOf,
    // not with a client's id; 0 means bare root.
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        m_connection,
        xcb_translate_coordinates(m_connection, root, root, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y)),
        nullptr);
    const unsigned child = reply ? reply->child : 0;
    std::free(reply);
    return child;
}

// Pixels come row by row as 0xRRGGBB, so x,y within the rectangle is at y * width + x. The
// rectangle must lie within the screen, or the server refuses and the result is empty.
std::vector<uint32_t> XSession::screenPixels(const vp::Rect& rect) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                      static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top),
                      static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()),
                      ~0u),
        nullptr);
    std::vector<uint32_t> pixels;
    const size_t count = size_t(rect.width()) * size_t(rect.height());
    if (image && size_t(xcb_get_image_data_length(image)) >= count * 4) {
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        for (size_t i = 0; i < count; ++i)
            pixels.push_back(data[i] & 0xFFFFFF); // 24-bit depth, 32 bits a pixel
    }
    std::free(image);
    return pixels;
}

// The shell splits the string, so one call can chain several xdotool commands, such as a move and
// a click. It returns once they have run, true only for exit status 0.
bool XSession::xdotool(const std::string& arguments) {
    const std::string command = "DISPLAY=" + m_display + " xdotool " + arguments;
    return std::system(command.c_str()) == 0;
}

Vorplex::Vorplex(const std::filesystem::path& home, const std::filesystem::path& workingDirectory)
    : m_home(home), m_workingDirectory(workingDirectory) {
    std::filesystem::create_directories(m_home / "run");
    // XDG_RUNTIME_DIR is meant to be accessible to its owner alone, whatever the umask allowed at
    // creation.
    std::filesystem::permissions(m_home / "run", std::filesystem::perms::owner_all);
}

// A launcher goes in front of the program and receives it as an argument, so its first word must
// be a path that execve accepts.
Process Vorplex::start(const std::vector<std::string>& launcher,
                       const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment) const {
    std::vector<std::string> argv = launcher;
    argv.push_back(VP_PROGRAM);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::map<std::string, std::string> variables = {{"XDG_DATA_HOME", (m_home / "share").string()},
                                                    {"XDG_RUNTIME_DIR", (m_home / "run").string()},
                                                    {"QT_QPA_PLATFORM", "xcb"}};
    // The caller's values win over the three defaults. An empty one also goes through and makes
    // Process remove the variable, which is how a test starts the program with no platform named.
    for (const auto& [name, value] : environment)
        variables[name] = value;
    return Process(argv, variables, m_workingDirectory);
}

// Empty for a file that is missing, shorter than ten bytes or not GIF89a, so a file barely begun
// has no size yet.
std::optional<std::pair<int, int>> GifSize(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[10] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) ||
        std::memcmp(header, "GIF89a", 6) != 0)
        return std::nullopt;
    // Both sizes are stored low byte first: E0 01 is 224 + 256 = 480.
    return std::make_pair(header[6] | header[7] << 8, header[8] | header[9] << 8);
}

// The extension includes its dot, and subfolders are not searched. A folder that does not exist
// yet gives an empty list instead of an exception, so this can be polled from the start.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder,
                                           const std::string& extension) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    return files;
}

std::filesystem::path WaitForOneFinishedGif(const std::filesystem::path& data) {
    std::filesystem::path gif;
    const bool finished = WaitFor([&] {
        const auto gifs = FilesIn(data / "gif", ".gif");
        // Done means exactly one GIF and no clip left over. A second GIF keeps the condition false
        // until patience runs out.
        if (gifs.size() != 1 || !FilesIn(data / "movies", ".clip").empty())
            return false;
        gif = gifs.front();
        return GifSize(gif).has_value();
    });
    // gif may already name a file whose header was never complete, so the path is passed on only
    // after success.
    return finished ? gif : std::filesystem::path();
}

} // namespace vp::e2e
