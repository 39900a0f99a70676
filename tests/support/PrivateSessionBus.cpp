/*
 * Writes a small bus configuration into a temporary folder, runs dbus-daemon on it as a child
 * process and reads back the address the daemon prints, which later connections are opened on. A
 * failure on the way stores a reason and returns early, so ok() has to be checked before
 * connect(). The destructor closes the handed-out connections by name first and then kills the
 * daemon.
 */
#include "tests/support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

namespace vp::testing {

PrivateSessionBus::PrivateSessionBus() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!m_folder.isValid() || !file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("no folder for the bus");
        return;
    }
    // No service directories are named here, so the daemon has nothing to activate; the policy
    // lets any client own any name, send and eavesdrop.
    file.write("<busconfig><type>session</type><listen>unix:tmpdir=" + m_folder.path().toUtf8() +
               "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
    file.close();
    // --nofork keeps the daemon a direct child, so that kill() reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
    QElapsedTimer timer;
    timer.start();
    // waitForStarted() turns false once the process has failed or exited, which ends the wait
    // before the ten seconds are up.
    while (m_daemon.waitForStarted(100) && !m_daemon.canReadLine() && timer.elapsed() < 10000)
        m_daemon.waitForReadyRead(100);
    if (!m_daemon.canReadLine()) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

QDBusConnection PrivateSessionBus::connect() {
    // Static, because Qt keeps connections by name for the whole process and a second bus must not
    // reuse one.
    static int count = 0;
    const QString name = QStringLiteral("private-bus-%1").arg(++count);
    m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace vp::testing
