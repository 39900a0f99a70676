// The object paths a stand-in portal answers with, as the real one makes them from the caller's
// unique bus name and the tokens it passed. Header only; any thread.
#pragma once

#include <QDBusMessage>
#include <QString>

namespace vp::testing {

// ":1.42" -> "1_42", the caller's part of the portal's request and session paths.
inline QString PortalCallerPart(const QDBusMessage& call) {
    QString sender = call.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return sender;
}

inline QString PortalRequestPath(const QDBusMessage& call, const QString& handleToken) {
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
        .arg(PortalCallerPart(call), handleToken);
}

inline QString PortalSessionPath(const QDBusMessage& call, const QString& sessionToken) {
    return QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
        .arg(PortalCallerPart(call), sessionToken);
}

} // namespace vp::testing
