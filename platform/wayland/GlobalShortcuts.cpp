/*
 * Binds one global shortcut through the desktop's portal and reports its presses and state changes
 * through callbacks. bind opens a session with CreateSession, whose answer leads to BindShortcuts,
 * whose answer settles the state; both calls go through request, which pairs a D-Bus call with the
 * Response signal that carries the real result. A generation number, raised by each bind, lets
 * late answers to an earlier one be recognised. Activated and ShortcutsChanged signals count only
 * for the session currently held.
 */
#include "platform/wayland/GlobalShortcuts.h"

#include "platform/wayland/PortalNames.h"
#include "platform/wayland/PortalShortcutList.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace vp {

namespace {

using portal::kPath;
using portal::kRequest;
using portal::kService;

const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");

// Errors that mean the desktop has no such portal, rather than a refusal by one.
bool meansNoPortal(const QString& errorName) {
    // Only the ending is compared, since D-Bus error names carry a prefix, as in
    // org.freedesktop.DBus.Error.ServiceUnknown.
    for (const char* ending : {"ServiceUnknown", "UnknownInterface", "UnknownMethod",
                               "UnknownObject", "Spawn.ChildExited", "NameHasNoOwner"})
        if (errorName.endsWith(QLatin1String(ending)))
            return true;
    return false;
}

// Object paths come as such or, from some portals, as plain strings.
QString pathText(const QVariant& value) {
    // A missing value gives empty text, which callers treat as no path.
    return value.userType() == qMetaTypeId<QDBusObjectPath>()
               ? value.value<QDBusObjectPath>().path()
               : value.toString();
}

} // namespace

// Catches one request's Response signal and hands it on once.
class PortalAnswer : public QObject {
    Q_OBJECT
public:
    // Empty once the answer was delivered or the request refused; a Response that comes after that
    // is dropped.
    std::function<void(uint32_t, const QVariantMap&)> onAnswer;

public slots:
    void response(uint code, const QVariantMap& results) {
        if (onAnswer) {
            // Moved to a local first, so the function stays alive while it runs and a second
            // signal finds nothing to call.
            auto answer = std::move(onAnswer);
            onAnswer = nullptr;
            answer(code, results);
        }
    }
};

GlobalShortcuts::GlobalShortcuts(QString appId, QString shortcutId, QString description,
                                 QDBusConnection bus)
    : m_bus(std::move(bus)), m_appId(std::move(appId)), m_shortcutId(std::move(shortcutId)),
      m_description(std::move(description)) {
    // The shortcut list's types must be known to Qt D-Bus before a message carries them. The two
    // signals are subscribed once for the object's life, not per session, which is why their
    // handlers compare the session path.
    RegisterPortalShortcutTypes();
    m_bus.connect(kService, kPath, kShortcuts, QStringLiteral("Activated"), this,
                  SLOT(activatedSignal(QDBusMessage)));
    m_bus.connect(kService, kPath, kShortcuts, QStringLiteral("ShortcutsChanged"), this,
                  SLOT(shortcutsChangedSignal(QDBusMessage)));
}

GlobalShortcuts::~GlobalShortcuts() {
    closeSession();
}

void GlobalShortcuts::bind(const std::string& preferredTrigger) {
    // Raised before anything is sent, so answers still on their way to an earlier bind no longer
    // match and cannot change the new state.
    const uint64_t generation = ++m_generation;
    closeSession();
    m_state = State::Binding;
    m_error.clear();
    changed();
    // Sent at most once per object however often bind is called; the reply is not looked at.
    if (!m_registered && !m_appId.isEmpty()) {
        // Newer portals learn an unsandboxed program's id only this way; older ones answer with an
        // error, which changes nothing. Sent first, so the portal has it before the session.
        m_registered = true;
        QDBusMessage registration =
            QDBusMessage::createMethodCall(kService, kPath, kRegistry, QStringLiteral("Register"));
        registration.setArguments({m_appId, QVariantMap()});
        m_bus.asyncCall(registration);
    }
    createSession(generation, QString::fromStdString(preferredTrigger));
}

QVariant GlobalShortcuts::shortcutList(const QString& preferredTrigger) const {
    // A list of one entry, used both in CreateSession's options and as an argument of
    // BindShortcuts. Without a preferred trigger the key is left out rather than sent empty.
    PortalShortcut shortcut{m_shortcutId, {{QStringLiteral("description"), m_description}}};
    if (!preferredTrigger.isEmpty())
        shortcut.properties.insert(QStringLiteral("preferred_trigger"), preferredTrigger);
    return QVariant::fromValue(QList<PortalShortcut>{shortcut});
}

void GlobalShortcuts::createSession(uint64_t generation, const QString& preferredTrigger) {
    QVariantMap options;
    // Session and request tokens draw on one counter: if the session takes 1, the CreateSession
    // request takes 2 and BindShortcuts 3, so no two share a number.
    options.insert(QStringLiteral("session_handle_token"),
                   QStringLiteral("vorplex_session%1").arg(++m_nextToken));
    // KDE's portal registers with its key daemon only the shortcuts named when the session is
    // created, and its BindShortcuts merely lists them; other portals ignore the extra option.
    options.insert(QStringLiteral("shortcuts"), shortcutList(preferredTrigger));
    request(
        QStringLiteral("CreateSession"), {}, options,
        [this, generation, preferredTrigger](uint32_t code, const QVariantMap& results) {
            // Read before the generation check, because an outdated session can only be closed by
            // its path.
            const QString session = pathText(results.value(QStringLiteral("session_handle")));
            if (generation != m_generation) {
                // Bound again meanwhile: this session is nobody's.
                if (code == 0 && !session.isEmpty())
                    m_bus.asyncCall(QDBusMessage::createMethodCall(kService, session, kSession,
                                                                   QStringLiteral("Close")));
                return;
            }
            if (code != 0)
                return fail(State::Failed, "the desktop did not open a shortcuts session");
            // Stored before bindShortcut, which sends it, and from here on closeSession has
            // something to close.
            m_session = session;
            bindShortcut(generation, preferredTrigger);
        },
        [this, generation](const QDBusMessage& error) {
            if (generation != m_generation)
                return;
            // Unavailable tells a desktop without this portal from one that has it and returned an
            // error.
            fail(meansNoPortal(error.errorName()) ? State::Unavailable : State::Failed,
                 error.errorMessage().toStdString());
        });
}

void GlobalShortcuts::bindShortcut(uint64_t generation, const QString& preferredTrigger) {
    // The order is fixed by the portal's method: session, shortcuts, parent window, then the
    // options that request appends.
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(m_session)),
                                 shortcutList(preferredTrigger),
                                 QString()}; // no parent window the portal could use
    request(
        QStringLiteral("BindShortcuts"), arguments, {},
        [this, generation](uint32_t code, const QVariantMap& results) {
            // Nothing to close here: the bind that raised the generation has already closed this
            // session.
            if (generation != m_generation)
                return;
            if (code == 1)
                return fail(State::Failed, "the shortcut was declined in the desktop's dialog");
            if (code != 0)
                return fail(State::Failed, "the desktop refused the shortcut");
            // A success is a binding only when the desktop lists our shortcut in it.
            if (takeShortcuts(results.value(QStringLiteral("shortcuts")))) {
                m_state = State::Bound;
                m_error.clear();
            } else {
                // Unlike a failure, this keeps the session open, so a later ShortcutsChanged
                // signal can still turn it into Bound.
                m_state = State::NotGranted;
                m_error = "the desktop answered without binding a key to the shortcut";
            }
            changed();
        },
        [this, generation](const QDBusMessage& error) {
            if (generation != m_generation)
                return;
            fail(State::Failed, error.errorMessage().toStdString());
        });
}

// The method's own reply only names a request object; the result follows in that object's Response
// signal. answer gets that result, refusal gets an error reply to the call itself.
void GlobalShortcuts::request(const QString& method, QVariantList arguments, QVariantMap options,
                              Answer answer, Refusal refusal) {
    const QString token = QStringLiteral("vorplex_request%1").arg(++m_nextToken);
    options.insert(QStringLiteral("handle_token"), token);
    // The request's path is known in advance from the connection and the token, which makes the
    // early subscription possible.
    const QString path = portal::requestPath(m_bus, token);

    // Subscribed before the call: a quick portal answers before the call's own reply arrives.
    auto* catcher = new PortalAnswer;
    catcher->setParent(this);
    catcher->onAnswer = [catcher, answer](uint32_t code, const QVariantMap& results) {
        // Runs inside the catcher's own slot, so deletion has to wait for the event loop.
        catcher->deleteLater();
        answer(code, results);
    };
    m_bus.connect(kService, path, kRequest, QStringLiteral("Response"), catcher,
                  SLOT(response(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kShortcuts, method);
    arguments.append(options);
    call.setArguments(arguments);
    // Watcher and catcher are both children of this object, so their callbacks, which use this,
    // end with it.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The answer may come before the reply is handled and the catcher be deleted by then; the
    // pointer then reads null instead of dangling.
    const QPointer<PortalAnswer> guard(catcher);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, guard, path, refusal](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    if (guard) {
                        // Cleared at once because deletion is deferred: a Response arriving in
                        // between must not follow the refusal.
                        guard->onAnswer = nullptr;
                        guard->deleteLater();
                    }
                    refusal(reply);
                    return;
                }
                // An old portal names a request object of its own: listen there instead.
                const QString given = pathText(reply.arguments().value(0));
                // Skipped when the paths agree, and when the catcher is gone because the answer
                // already came.
                if (guard && !given.isEmpty() && given != path) {
                    m_bus.disconnect(kService, path, kRequest, QStringLiteral("Response"), guard,
                                     SLOT(response(uint, QVariantMap)));
                    m_bus.connect(kService, given, kRequest, QStringLiteral("Response"), guard,
                                  SLOT(response(uint, QVariantMap)));
                }
            });
}

bool GlobalShortcuts::takeShortcuts(const QVariant& list) {
    // Tells whether our shortcut is in the list and takes over its trigger text on the way. If it
    // is not listed the old text stays; a missing description gives empty text.
    bool listed = false;
    for (const PortalShortcut& shortcut : PortalShortcutsOf(list)) {
        if (shortcut.id == m_shortcutId) {
            listed = true;
            m_triggerText = shortcut.properties.value(QStringLiteral("trigger_description"))
                                .toString()
                                .toStdString();
        }
    }
    return listed;
}

void GlobalShortcuts::activatedSignal(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The count is tested before at(), which must not be called out of range. The state test also
    // drops presses that arrive while a binding is still under way.
    if (m_state != State::Bound || arguments.size() < 2 || pathText(arguments.at(0)) != m_session ||
        arguments.at(1).toString() != m_shortcutId)
        return; // another session's, or one closed since
    if (onActivated)
        onActivated();
}

void GlobalShortcuts::shortcutsChangedSignal(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if ((m_state != State::Bound && m_state != State::NotGranted) || arguments.size() < 2 ||
        pathText(arguments.at(0)) != m_session)
        return;
    // Remembered so that onChanged is called only for a real difference; a signal repeating the
    // same list stays silent.
    const std::string before = m_triggerText;
    const State was = m_state;
    // takeShortcuts has to stand first in the condition: it updates the trigger text in the Bound
    // state too, when the user picks another key.
    if (takeShortcuts(arguments.at(1)) && m_state == State::NotGranted) {
        // The user bound a key in the desktop's own settings.
        m_state = State::Bound;
        m_error.clear();
    }
    if (m_triggerText != before || m_state != was)
        changed();
}

void GlobalShortcuts::closeSession() {
    if (m_session.isEmpty())
        return;
    // The reply is not awaited. Clearing the path afterwards makes a second call do nothing, so
    // bind, fail and the destructor can all call this without checking.
    m_bus.asyncCall(
        QDBusMessage::createMethodCall(kService, m_session, kSession, QStringLiteral("Close")));
    m_session.clear();
}

void GlobalShortcuts::fail(State state, std::string error) {
    // The fields are settled before changed(), so a listener that reads them sees the final state,
    // with no session and no trigger text left.
    closeSession();
    m_state = state;
    m_error = std::move(error);
    m_triggerText.clear();
    changed();
}

void GlobalShortcuts::changed() {
    if (onChanged)
        onChanged();
}

} // namespace vp

#include "GlobalShortcuts.moc"
