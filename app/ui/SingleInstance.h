// The program runs once per user and data folder: the first process listens on a local socket in
// the user's runtime directory; a later start asks it to show its recorder panel, or to do what
// the hotkey does (--toggle), and ends. The running one gives the name up before it starts a new
// copy of itself after an update.
// Owned by the application object; user-interface thread only.
#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;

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
                     // alone (the program runs unguarded)
    };

    // `dataDirectory` names the instance: the same folder means the same running program.
    explicit SingleInstance(const std::string& dataDirectory);
    ~SingleInstance() override;

    Claim claim(InstanceRequest request = InstanceRequest::Show);
    // Stops answering and frees the name, so a program started now becomes the running one.
    void release();
    bool isListening() const;
    const std::string& socketPath() const { return m_socketPath; }

    // Called when a later start asks for the panel, or for a toggle.
    std::function<void()> onShowRequest;
    std::function<void()> onToggleRequest;
    std::function<void()> onPauseRequest;
    std::function<void()> onCancelRequest;

private:
    void acceptConnections();

    std::string m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
};

// The socket's path for a data folder: $XDG_RUNTIME_DIR (else a folder of the user's own in the
// temporary folder, with the user id in its name) and a digest of the folder, since socket paths
// are short.
std::string InstanceSocketPath(const std::string& dataDirectory);

} // namespace vp
