// One screen-cast session of the desktop's portal (org.freedesktop.portal.ScreenCast) over Qt
// D-Bus: CreateSession, SelectSources (one monitor, the pointer drawn in or left out,
// remembered), Start and OpenPipeWireRemote. Each call's answer comes as a Response signal on a
// request object, which is subscribed to before the call. The caller's thread waits in a local
// event loop, so it needs a Qt application object; the session is closed by close() or the
// destructor.
#pragma once

#include "platform/CaptureSource.h"
#include "platform/stream/PortalResults.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class QDBusConnection;

namespace vp {

// The steps named in the portal's messages.
inline constexpr const char* kSelectStep = "choosing the screen";
inline constexpr const char* kStartStep = "starting the screen cast";

class PortalSession {
public:
    PortalSession();
    // On another bus than the session's (a test's stand-in desktop).
    explicit PortalSession(const QDBusConnection& bus);
    ~PortalSession();
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    // Runs the dialog (skipped by the desktop when `restoreToken` still holds) and opens the
    // stream's PipeWire connection: `pipewireFd` belongs to the caller afterwards. Gives up,
    // closing the dialog, when `cancel` becomes 1. `pointer`: the pointer drawn into the stream,
    // where the portal offers that. `parentWindow`: the window the dialog belongs to (see
    // PortalParentWindow), empty for none. False with a sentence for the user and problem() set.
    bool start(const std::string& restoreToken, const std::atomic<uint8_t>* cancel, bool pointer,
               const std::string& parentWindow, PortalStartResult& result, int& pipewireFd,
               std::string* error);
    // After a failed start: what kind of failure it was.
    CaptureProblem problem() const;
    // Ends the session, which takes the desktop's "screen is shared" indicator away.
    void close();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vp
