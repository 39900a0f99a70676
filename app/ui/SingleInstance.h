// The program runs once per user and data folder: the first process holds a lock on a file in the
// data folder and listens on a local socket in the user's runtime directory; a later start asks it
// to show its recorder panel, or to do what the hotkey does (--toggle), and ends. The lock keeps a
// second program off the folder whatever becomes of the socket. The running one gives both up
// before it starts a new copy of itself after an update.
// Owned by the application object; user-interface thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalSocket;

namespace vp {

// What a later start asks of the running instance: one line on the socket.
enum class InstanceRequest {
    Show,   // "show": the recorder panel
    Toggle, // "toggle": start or stop a recording, as the hotkey does
    Pause,  // "pause": pause or resume the recording, as the pause hotkey does
    Cancel, // "cancel": throw the recording away
};

QByteArray InstanceRequestLine(InstanceRequest request);
// The request a complete line names; nullopt for anything else (the connection is then dropped).
std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray& line);

class SingleInstance : public QObject {
public:
    enum class Claim {
        First,       // this process is the running instance now
        AnotherRuns, // another one answered and was given the request
        Failed,      // neither: the socket could not be made, or its place is not this user's
                     // alone (the program runs guarded by the folder's lock only, where it has it)
        FolderInUse, // another program holds the data folder and does not answer: this one must
                     // not run on it
    };

    // `dataDirectory` names the instance: the same folder means the same running program.
    explicit SingleInstance(const std::string& dataDirectory);
    ~SingleInstance() override;

    Claim claim(InstanceRequest request = InstanceRequest::Show);
    // Stops answering and frees the name and the folder, so a program started now becomes the
    // running one.
    void release();
    bool isListening() const;
    const std::string& socketPath() const { return m_socketPath; }

    // Called when a later start asks for the panel, or for a toggle.
    std::function<void()> onShowRequest;
    std::function<void()> onToggleRequest;
    std::function<void()> onPauseRequest;
    std::function<void()> onCancelRequest;

    // A connection must bring its line within this time, and no more than kMostPeers wait at
    // once (the oldest goes for a new one): a peer that connects and never writes holds no
    // descriptor for long.
    static constexpr int kRequestDeadlineMs = 2000;
    static constexpr size_t kMostPeers = 8;

private:
    enum class FolderLock { Ours, HeldByAnother, Unavailable };
    FolderLock lockFolder();
    bool listen();
    void acceptConnections();
    void servePeer(QLocalSocket* peer);
    void dropPeer(QLocalSocket* peer);

    std::string m_socketPath;
    std::string m_lockPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    std::unique_ptr<QSocketNotifier> m_incoming;
    std::deque<QLocalSocket*> m_peers; // oldest first
};

// The socket's path for a data folder: $XDG_RUNTIME_DIR (else a folder of the user's own in the
// temporary folder, with the user id in its name) and a digest of the folder, since socket paths
// are short.
std::string InstanceSocketPath(const std::string& dataDirectory);

} // namespace vp
