#include "app/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <cstdlib>

#include <unistd.h>

namespace vp {

namespace {
constexpr char kShowRequest[] = "show\n";
constexpr int kConnectWaitMs = 1000;
constexpr int kLockWaitMs = 5000;
} // namespace

std::string InstanceSocketPath(const std::string& dataDirectory) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(dataDirectory),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(16);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && QDir(runtime).exists())
        return std::string(runtime) + "/vorplex-" + digest.toStdString();
    return QDir::tempPath().toStdString() + "/vorplex-" + std::to_string(::getuid()) + "-" +
           digest.toStdString();
}

SingleInstance::SingleInstance(const std::string& dataDirectory)
    : m_socketPath(InstanceSocketPath(dataDirectory)) {}

SingleInstance::~SingleInstance() {
    release();
}

SingleInstance::Claim SingleInstance::claim() {
    const QString path = QString::fromStdString(m_socketPath);
    // Two starts at the same moment: the second waits until the first listens, then finds it.
    QLockFile lock(path + ".lock");
    lock.tryLock(kLockWaitMs);

    QLocalSocket peer;
    peer.connectToServer(path);
    if (peer.waitForConnected(kConnectWaitMs)) {
        peer.write(kShowRequest);
        peer.waitForBytesWritten(kConnectWaitMs);
        peer.disconnectFromServer();
        return Claim::AnotherRuns;
    }
    // Nobody answers: a socket left by a program that died is in the way.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        m_server.reset();
        return Claim::Failed;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] { acceptConnections(); });
    return Claim::First;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* peer = m_server ? m_server->nextPendingConnection() : nullptr) {
        auto serve = [this, peer] {
            // Only the one request is understood; anything else is dropped with the connection.
            if (peer->bytesAvailable() < static_cast<qint64>(sizeof kShowRequest - 1))
                return;
            const QByteArray request = peer->read(sizeof kShowRequest - 1);
            peer->abort();
            peer->deleteLater();
            if (request == kShowRequest && onShowRequest)
                onShowRequest();
        };
        connect(peer, &QLocalSocket::readyRead, this, serve);
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        serve(); // the request may have arrived with the connection
    }
}

void SingleInstance::release() {
    if (!m_server)
        return;
    m_server->close(); // removes the socket file
    m_server.reset();
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

} // namespace vp
