#include "tests/support/PrivateDisplay.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vp::testing {

namespace {

// The argument strings are taken by value because argv needs writable pointers into them, and they
// must live until the spawn call returns.
pid_t spawn(std::vector<std::string> args, int keepFd = -1) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    (void)keepFd; // inherited: the pipe is not close-on-exec
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        // The pid is not to be relied on after a failed spawn, so it is set back to -1, which
        // stop() ignores.
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stop(pid_t pid) {
    // The guard is essential: kill() with -1 would signal every process the user may signal.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

// Reads the display number Xvfb writes to its -displayfd, for up to ten seconds.
std::string readNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // Reads byte by byte up to the newline. A result of 0 means that the writing end was
        // closed.
        const ssize_t n = ::read(fd, &c, 1);
        if (n == 1 && c != '\n') {
            number += c;
        } else if (n == 1 || n == 0) {
            break;
        } else if (errno != EINTR) {
            break;
        }
    }
    return number;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool hasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr);
    const bool present = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return present;
}

// Runs `ask` (if any) and looks for the property until it is there or the deadline has passed.
bool propertyAppears(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                     std::chrono::steady_clock::time_point deadline,
                     const std::function<void()>& ask = {}) {
    while (property != XCB_ATOM_NONE) {
        if (ask) {
            ask();
        }
        if (hasProperty(connection, window, property)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The window manager has announced itself on the root window.
bool announced(xcb_connection_t* connection, xcb_window_t root,
               std::chrono::steady_clock::time_point deadline) {
    return propertyAppears(connection, root, internAtom(connection, "_NET_SUPPORTING_WM_CHECK"),
                           deadline);
}

// The window manager handles requests in its event loop, which it enters after managing the
// windows it found: asked for a new window's frame extents, it sets them on that window. openbox
// loses a request sent while it is still starting, so the request is sent again until answered.
bool answering(xcb_connection_t* connection, xcb_window_t root,
               std::chrono::steady_clock::time_point deadline) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const bool answered = propertyAppears(
        connection, probe, internAtom(connection, "_NET_FRAME_EXTENTS"), deadline, [&] {
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&request));
        });
    xcb_destroy_window(connection, probe);
    return answered;
}
} // namespace

PrivateDisplay::PrivateDisplay(const Options& options) {
    int fds[2];
    if (::pipe(fds) != 0) {
        m_error = "no pipe";
        return;
    }
    m_server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                      options.size + "x24", "-nolisten", "tcp", "-noreset", "-br"},
                     fds[1]);
    ::close(fds[1]);
    const std::string number = m_server > 0 ? readNumber(fds[0]) : std::string();
    ::close(fds[0]);
    if (number.empty()) {
        m_error = "Xvfb did not start";
        return;
    }
    m_name = ":" + number;
    ::setenv("DISPLAY", m_name.c_str(), 1);

    xcb_connection_t* connection = xcb_connect(m_name.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        m_error = "cannot connect to " + m_name;
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (!options.resources.empty()) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, uint32_t(options.resources.size()),
                            options.resources.data());
    }
    if (options.windowManager) {
        m_windowManager = spawn({"openbox", "--sm-disable"});
        // Ready once it announces itself on the root window.
        // Ready once it answers a request in its event loop. Its announcement on the root window
        // comes early in its start: a window mapped between the two may be left unmanaged and
        // never shown (openbox aborts managing it), which a test meets as a window never exposed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        if (!announced(connection, root, deadline) || !answering(connection, root, deadline)) {
            m_error = "openbox did not start";
        }
    }
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

PrivateDisplay::~PrivateDisplay() {
    // The window manager goes first, while its display still exists.
    stop(m_windowManager);
    stop(m_server);
}

} // namespace vp::testing
