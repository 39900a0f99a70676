/*
 * Turns the raw answers of a screen-cast portal into the choices and texts a session needs, and
 * checks restore tokens both when they arrive and when they are read back. The functions keep no
 * state; an unusable token, parent window or cursor choice comes back as an empty value.
 */
#include "platform/stream/PortalResults.h"

#include <cstdio>

namespace vp {

std::optional<PortalStream> ChooseStream(const std::vector<PortalStream>& streams) {
    if (streams.empty())
        return std::nullopt;
    std::optional<PortalStream> chosen;
    for (const PortalStream& stream : streams) {
        // Each match overwrites the one before: types 1, none, 2 choose the second stream.
        if (!stream.sourceType || *stream.sourceType == kPortalMonitorSource)
            chosen = stream;
    }
    return chosen ? chosen : streams.back();
}

std::string TokenToKeep(const PortalStartResult& result) {
    // The same test as on reading, so a token that could not be read back is not kept.
    return result.restoreToken ? ParseStoredToken(*result.restoreToken) : std::string();
}

Rect StreamMonitor(const PortalStream& stream, int pixelWidth, int pixelHeight) {
    const Point at = stream.position.value_or(Point{0, 0});
    // Position and size fall back separately: position (1920, 0) without a size and pixels 2560 x
    // 1440 give a 2560 x 1440 rectangle at (1920, 0).
    if (stream.size && stream.size->x > 0 && stream.size->y > 0)
        return Rect::fromSize(at.x, at.y, stream.size->x, stream.size->y);
    return Rect::fromSize(at.x, at.y, pixelWidth, pixelHeight);
}

std::string PortalResponseMessage(uint32_t response, const std::string& step) {
    switch (response) {
    case 0:
        return {};
    case 1:
        return "screen sharing was cancelled in the desktop's dialog (" + step + ")";
    case 2:
        return "the desktop could not share the screen (" + step +
               " failed in its screen-cast portal)";
    default:
        return "the desktop's screen-cast portal gave the unknown answer " +
               std::to_string(response) + " (" + step + ")";
    }
}

std::string PortalMissingMessage() {
    return "no screen-cast portal on the session bus: install xdg-desktop-portal and your "
           "desktop's portal (xdg-desktop-portal-gnome, xdg-desktop-portal-kde or "
           "xdg-desktop-portal-wlr), or record an X11 session with --backend x11";
}

std::string ParseStoredToken(const std::string& fileText) {
    std::string token = fileText;
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' '))
        token.pop_back();
    if (token.empty() || token.size() > 256)
        return {};
    for (char c : token) {
        // Refuses inner spaces, control characters and bytes from 0x80 up; where char is signed
        // those bytes are negative and fail the first comparison, otherwise the second.
        if (c < 0x21 || c > 0x7E)
            return {};
    }
    return token;
}

std::string PortalParentWindow(const PortalParent& parent) {
    switch (parent.kind) {
    case PortalParent::Kind::X11: {
        if (parent.x11Window == 0)
            return {};
        char hex[24];
        std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(parent.x11Window));
        return std::string("x11:") + hex;
    }
    case PortalParent::Kind::Wayland:
        return parent.waylandHandle.empty() ? std::string() : "wayland:" + parent.waylandHandle;
    case PortalParent::Kind::None:
        break;
    }
    return {};
}

std::optional<uint32_t> ChooseCursorMode(uint32_t availableModes, bool pointer) {
    if (pointer && (availableModes & kPortalCursorEmbedded) != 0)
        return kPortalCursorEmbedded;
    // Also reached with the pointer wanted but not offered. Modes 2 without the pointer give
    // nullopt: the embedded mode is not substituted.
    if ((availableModes & kPortalCursorHidden) != 0)
        return kPortalCursorHidden;
    return std::nullopt;
}

} // namespace vp
