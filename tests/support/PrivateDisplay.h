// An X display of the test's own: a fresh Xvfb server, optionally with a window manager (openbox)
// and X resources such as "Xft.dpi:\t144\n", for tests whose conditions must not touch the
// shared test display. Made in main() before the QApplication, which it points $DISPLAY at;
// stops both servers when destroyed. Test thread only.
#pragma once

#include <string>
#include <sys/types.h>

namespace vp::testing {

class PrivateDisplay {
public:
    struct Options {
        std::string size = "1920x1080";
        bool windowManager = false;
        std::string resources; // put into RESOURCE_MANAGER before any client reads it
    };
    explicit PrivateDisplay(const Options& options);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::string m_error;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
};

} // namespace vp::testing
