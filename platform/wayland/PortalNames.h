// The desktop portal's bus name, object path and request interface, and the path of the request
// a call with a given token will answer on. Shared by the screen-cast and shortcut sessions.
// Header only; any thread.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace vp::portal {

inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// The portal names a request after the caller's unique bus name (":1.42" -> "1_42") and the
// handle token the caller passed, so the caller can subscribe before it calls.
inline QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace vp::portal
