// One shortcut the desktop grants through its global shortcuts portal
// (org.freedesktop.portal.GlobalShortcuts), over Qt D-Bus: a session, the shortcut bound with a
// preferred trigger (the desktop decides the real one and may ask the user), its Activated signal,
// and the trigger the desktop reports. Every call is asynchronous: binding may show the desktop's
// dialog, and the user-interface thread goes on meanwhile. User-interface thread only.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QDBusMessage;

namespace vp {

class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,    // nothing asked yet
        Binding, // waiting for the desktop (maybe for its dialog)
        Bound,   // the desktop took the shortcut
        // The desktop answered the binding with success but holds no key for the shortcut (KDE's
        // portal has been seen to): the caller keeps its own key. The session stays open, so a
        // key the user binds later in the desktop's settings makes it Bound.
        NotGranted,
        Unavailable, // the desktop has no such portal: the caller falls back
        Failed,      // the portal refused, or the user declined
    };

    // `appId` names the program to portals that learn it from the caller (the .desktop file's
    // name without its ending); `description` is what the desktop shows for the shortcut.
    GlobalShortcuts(QString appId, QString shortcutId, QString description,
                    QDBusConnection bus = QDBusConnection::sessionBus());
    ~GlobalShortcuts() override;

    // Binds the shortcut with `preferredTrigger` in the XDG shortcuts form ("CTRL+SHIFT+F9"). A
    // later call closes the session and binds again in a new one, so the desktop is asked again.
    void bind(const std::string& preferredTrigger);
    State state() const { return m_state; }
    // How the desktop says the shortcut is pressed; "" until it says.
    const std::string& triggerText() const { return m_triggerText; }
    // What went wrong, for Unavailable and Failed.
    const std::string& error() const { return m_error; }

    std::function<void()> onActivated;
    // After every change of state() or triggerText().
    std::function<void()> onChanged;

private slots:
    void activatedSignal(const QDBusMessage& message);
    void shortcutsChangedSignal(const QDBusMessage& message);

private:
    using Answer = std::function<void(uint32_t code, const QVariantMap& results)>;
    using Refusal = std::function<void(const QDBusMessage& error)>;
    void request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer,
                 Refusal refusal);
    // Our one shortcut in the portal's a(sa{sv}) form.
    QVariant shortcutList(const QString& preferredTrigger) const;
    void createSession(uint64_t generation, const QString& preferredTrigger);
    void bindShortcut(uint64_t generation, const QString& preferredTrigger);
    // Takes our shortcut's trigger from the desktop's list; false when the list lacks it.
    bool takeShortcuts(const QVariant& list);
    void closeSession();
    void fail(State state, std::string error);
    void changed();

    QDBusConnection m_bus;
    QString m_appId;
    QString m_shortcutId;
    QString m_description;
    QString m_session;         // the session's object path while one is open
    uint64_t m_generation = 0; // answers to an earlier bind() are dropped
    int m_nextToken = 0;
    bool m_registered = false;
    State m_state = State::Idle;
    std::string m_triggerText;
    std::string m_error;
};

} // namespace vp
