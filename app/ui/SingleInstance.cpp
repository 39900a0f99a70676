#include "app/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <cstdlib>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vp {

namespace {
constexpr char kShowRequest[] = "show\n";
constexpr char kToggleRequest[] = "toggle\n";
constexpr char kPauseRequest[] = "pause\n";
constexpr char kCancelRequest[] = "cancel\n";
constexpr qint64 kLongestRequest = sizeof kToggleRequest - 1;
static_assert(sizeof kCancelRequest - 1 <= kLongestRequest);
constexpr int kConnectWaitMs = 1000;
constexpr int kLockWaitMs = 5000;

bool hasRuntimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/' && QDir(runtime).exists();
}

// The folder holds this user's socket outside the runtime directory, in a place every user
// writes to: it must be a real folder of this user's that nobody else can enter or write into.
bool makePrivateFolder(const std::string& folder) {
    ::mkdir(folder.c_str(), 0700); // an existing one is checked like a new one
    struct stat info = {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// Only a program of the same user is believed to be this program.
bool peerIsThisUser(qintptr socket) {
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}
} // namespace

std::string InstanceSocketPath(const std::string& dataDirectory) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(dataDirectory),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(16);
    if (hasRuntimeDirectory())
        return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/vorplex-" + digest.toStdString();
    const char* temporary = std::getenv("TMPDIR");
    const std::string shared = temporary && temporary[0] == '/' ? temporary : "/tmp";
    return shared + "/vorplex-" + std::to_string(::getuid()) + "/" + digest.toStdString();
}

QByteArray InstanceRequestLine(InstanceRequest request) {
    switch (request) {
    case InstanceRequest::Toggle:
        return kToggleRequest;
    case InstanceRequest::Pause:
        return kPauseRequest;
    case InstanceRequest::Cancel:
        return kCancelRequest;
    case InstanceRequest::Show:
        break;
    }
    return kShowRequest;
}

std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray& line) {
    if (line == kShowRequest)
        return InstanceRequest::Show;
    if (line == kToggleRequest)
        return InstanceRequest::Toggle;
    if (line == kPauseRequest)
        return InstanceRequest::Pause;
    if (line == kCancelRequest)
        return InstanceRequest::Cancel;
    return std::nullopt;
}

SingleInstance::SingleInstance(const std::string& dataDirectory)
    : m_socketPath(InstanceSocketPath(dataDirectory)) {}

SingleInstance::~SingleInstance() {
    release();
}

SingleInstance::Claim SingleInstance::claim(InstanceRequest request) {
    const QString path = QString::fromStdString(m_socketPath);
    if (!hasRuntimeDirectory() && !makePrivateFolder(QFileInfo(path).absolutePath().toStdString()))
        return Claim::Failed;
    // Two starts at the same moment: the second waits until the first listens, then finds it.
    QLockFile lock(path + ".lock");
    lock.tryLock(kLockWaitMs);

    QLocalSocket peer;
    peer.connectToServer(path);
    if (peer.waitForConnected(kConnectWaitMs)) {
        // Another user's socket in our place is no running copy of ours; it is left alone.
        if (!peerIsThisUser(peer.socketDescriptor()))
            return Claim::Failed;
        peer.write(InstanceRequestLine(request));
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
        if (!peerIsThisUser(peer->socketDescriptor())) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        auto serve = [this, peer] {
            // One short line is understood; anything else is dropped with the connection.
            if (!peer->canReadLine() && peer->bytesAvailable() < kLongestRequest)
                return;
            // readLine keeps a byte of its size for a terminating zero.
            const std::optional<InstanceRequest> request =
                ParseInstanceRequest(peer->readLine(kLongestRequest + 1));
            peer->abort();
            peer->deleteLater();
            if (request == InstanceRequest::Show && onShowRequest)
                onShowRequest();
            else if (request == InstanceRequest::Toggle && onToggleRequest)
                onToggleRequest();
            else if (request == InstanceRequest::Pause && onPauseRequest)
                onPauseRequest();
            else if (request == InstanceRequest::Cancel && onCancelRequest)
                onCancelRequest();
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
