// A session bus of the test's own (dbus-daemon) that starts no services, so the desktop's real
// ones stay out: a stand-in service and the code under test each get a connection to it.
// Test thread only.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vp::testing {

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // False (with the reason) when dbus-daemon is missing or did not start.
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // For DBUS_SESSION_BUS_ADDRESS of a program started on this bus.
    const QString& address() const { return m_address; }
    // A new connection to the bus under a name of its own; closed with the bus.
    QDBusConnection connect();

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};

} // namespace vp::testing
