// One screen-cast session of the desktop's portal (org.freedesktop.portal.ScreenCast) over Qt
// D-Bus: CreateSession, SelectSources (one monitor, the pointer drawn in or left out,
// remembered), Start and OpenPipeWireRemote. Each call's answer comes as a Response signal on a
// request object, which is subscribed to before the call. The caller's thread waits in a local
// event loop, so it needs a Qt application object; the session is closed by close() or the
// destructor.
#pragma once

#include "platform/stream/PortalResults.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vp {

// The steps named in the portal's messages.
inline constexpr const char* kSelectStep = "choosing the screen";
inline constexpr const char* kStartStep = "starting the screen cast";

class PortalSession {
public:
    PortalSession();
    ~PortalSession();
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    // Runs the dialog (skipped by the desktop when `restoreToken` still holds) and opens the
    // stream's PipeWire connection: `pipewireFd` belongs to the caller afterwards. Gives up,
    // closing the dialog, when `cancel` becomes 1. `pointer`: the pointer drawn into the stream,
    // where the portal offers that. False with a sentence for the user.
    bool start(const std::string& restoreToken, const std::atomic<uint8_t>* cancel, bool pointer,
               PortalStartResult& result, int& pipewireFd, std::string* error);
    // Ends the session, which takes the desktop's "screen is shared" indicator away.
    void close();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vp
