#include "app/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
// How long a start waits for the program holding the folder to answer: it may be starting too.
constexpr int kAnswerWaitMs = 5000;
constexpr int kAnswerRetryMs = 50;
// After a failed accept (no descriptor left, say) the socket is read again this much later, so
// that the waiting connection does not wake the loop again and again meanwhile.
constexpr int kAcceptPauseMs = 100;
// Connections the system keeps waiting for their accept: room enough that a later start finds a
// place while a crowd of idle ones is being turned away.
constexpr int kBacklog = 64;
// In the data folder; hidden, as it is no file of the user's.
constexpr char kLockFileName[] = ".vorplex.lock";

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
    : m_socketPath(InstanceSocketPath(dataDirectory)),
      m_lockPath(dataDirectory + "/" + kLockFileName) {}

SingleInstance::~SingleInstance() {
    release();
}

namespace {

// Asks the program at the socket for `request`. Nullopt when nobody answers there.
std::optional<SingleInstance::Claim> askRunningOne(const QString& path, InstanceRequest request) {
    QLocalSocket peer;
    peer.connectToServer(path);
    if (!peer.waitForConnected(kConnectWaitMs))
        return std::nullopt;
    // Another user's socket in our place is no running copy of ours; it is left alone.
    if (!peerIsThisUser(peer.socketDescriptor()))
        return SingleInstance::Claim::Failed;
    peer.write(InstanceRequestLine(request));
    peer.waitForBytesWritten(kConnectWaitMs);
    peer.disconnectFromServer();
    return SingleInstance::Claim::AnotherRuns;
}

} // namespace

SingleInstance::Claim SingleInstance::claim(InstanceRequest request) {
    const QString path = QString::fromStdString(m_socketPath);
    if (!hasRuntimeDirectory() && !makePrivateFolder(QFileInfo(path).absolutePath().toStdString()))
        return Claim::Failed;
    const FolderLock folder = lockFolder();
    // While another program holds the folder it answers on the socket, or is about to (two starts
    // at the same moment): the second waits a while for the first to listen.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (const std::optional<Claim> answered = askRunningOne(path, request)) {
            if (*answered == Claim::AnotherRuns)
                release(); // the folder is the running one's
            return *answered;
        }
        if (folder != FolderLock::HeldByAnother || waited.elapsed() >= kAnswerWaitMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kAnswerRetryMs));
    }
    if (folder == FolderLock::HeldByAnother)
        return Claim::FolderInUse;
    // Nobody answers: a socket left by a program that died is in the way. Where no socket can be
    // made the folder's lock is kept: it still keeps a second program off the folder.
    if (!listen())
        return Claim::Failed;
    return Claim::First;
}

// Takes the data folder's lock. A folder that takes no lock file (a read-only one) is guarded by
// the socket alone.
SingleInstance::FolderLock SingleInstance::lockFolder() {
    const int fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return FolderLock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? FolderLock::HeldByAnother : FolderLock::Unavailable;
    }
    m_lockFd = fd;
    return FolderLock::Ours;
}

bool SingleInstance::listen() {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (m_socketPath.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(m_socketPath.c_str());
    // Only this user may connect; the peer check stands behind it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(m_socketPath.c_str(), 0600) != 0 || ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_incoming = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_incoming.get(), &QSocketNotifier::activated, this, [this] { acceptConnections(); });
    return true;
}

void SingleInstance::acceptConnections() {
    while (m_listenFd >= 0) {
        // Room for the new connection first: the oldest waiting one has had its chance.
        if (m_peers.size() >= kMostPeers)
            dropPeer(m_peers.front());
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors or memory: the server stays, and tries again a little later.
            m_incoming->setEnabled(false);
            QTimer::singleShot(kAcceptPauseMs, this, [this] {
                if (m_incoming)
                    m_incoming->setEnabled(true);
            });
            return;
        }
        auto* peer = new QLocalSocket(this);
        if (!peerIsThisUser(fd) || !peer->setSocketDescriptor(fd)) {
            ::close(fd);
            delete peer;
            continue;
        }
        m_peers.push_back(peer);
        QTimer::singleShot(kRequestDeadlineMs, peer, [this, peer] { dropPeer(peer); });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { servePeer(peer); });
        connect(peer, &QLocalSocket::disconnected, this, [this, peer] { dropPeer(peer); });
        servePeer(peer); // the request may have arrived with the connection
    }
}

void SingleInstance::servePeer(QLocalSocket* peer) {
    // One short line is understood; anything else is dropped with the connection.
    if (!peer->canReadLine() && peer->bytesAvailable() < kLongestRequest)
        return;
    // readLine keeps a byte of its size for a terminating zero.
    const std::optional<InstanceRequest> request =
        ParseInstanceRequest(peer->readLine(kLongestRequest + 1));
    dropPeer(peer);
    if (request == InstanceRequest::Show && onShowRequest)
        onShowRequest();
    else if (request == InstanceRequest::Toggle && onToggleRequest)
        onToggleRequest();
    else if (request == InstanceRequest::Pause && onPauseRequest)
        onPauseRequest();
    else if (request == InstanceRequest::Cancel && onCancelRequest)
        onCancelRequest();
}

void SingleInstance::dropPeer(QLocalSocket* peer) {
    const auto found = std::find(m_peers.begin(), m_peers.end(), peer);
    if (found == m_peers.end())
        return; // dropped already
    m_peers.erase(found);
    peer->disconnect(this);
    peer->abort();
    peer->deleteLater();
}

void SingleInstance::release() {
    while (!m_peers.empty())
        dropPeer(m_peers.front());
    if (m_listenFd >= 0) {
        m_incoming.reset();
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(m_socketPath.c_str());
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd); // frees the folder for the copy started next
    m_lockFd = -1;
}

bool SingleInstance::isListening() const {
    return m_listenFd >= 0;
}

} // namespace vp
