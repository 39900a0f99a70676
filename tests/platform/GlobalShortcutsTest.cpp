// The global shortcuts portal against a stand-in desktop: a fake portal service on a private
// session bus (dbus-daemon) that answers CreateSession and BindShortcuts as a desktop does, with
// a trigger description of its own making, and sends Activated and ShortcutsChanged on demand.
#include "platform/wayland/GlobalShortcuts.h"
#include "platform/wayland/PortalNames.h"
#include "platform/wayland/PortalShortcutList.h"
#include "tests/support/PortalPaths.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/WaitForEvents.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace vp {
namespace {

using portal::kPath;
using portal::kService;
using testing::WaitForEvents;

// Serves both directions: incoming calls are recognised by this name and the fake's own signals go
// out under it.
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// How the stand-in desktop describes a trigger: its own words, not the form it was given.
QString describe(const QString& trigger) {
    // "CTRL+SHIFT+F9" comes back as "Ctrl+Shift+F9", so a test can tell the desktop's text from an
    // echo of what was sent. A trigger without modifiers, such as "F9", comes back unchanged and
    // cannot show that difference.
    QString text = trigger;
    text.replace(QStringLiteral("CTRL"), QStringLiteral("Ctrl"));
    text.replace(QStringLiteral("SHIFT"), QStringLiteral("Shift"));
    text.replace(QStringLiteral("ALT"), QStringLiteral("Alt"));
    return text;
}

// Runs in the test's own thread, so it answers only while the test processes events, and the tests
// may read and set its fields without a lock. The fields above the session counter steer the
// answers; the others record what the program sent.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

    bool hasShortcuts = true;  // false: a desktop without the interface
    // Goes out unchanged as the response code of BindShortcuts, where 0 means success.
    uint bindAnswer = 0;       // 1: the user declined in the dialog
    bool grantNothing = false; // a success whose list lacks the shortcut, as KDE's portal gives
    // As KDE's portal does: keys are registered for the shortcuts named in CreateSession's
    // options only, and BindShortcuts ignores its list and answers with the session's.
    bool bindsAtCreation = false;
    QList<PortalShortcut> sessionShortcuts; // those named at CreateSession
    // Counts accepted CreateSession calls only: a call refused because of hasShortcuts never gets
    // that far. Tests wait for 2 here to know that a second bind has reached the desktop.
    int sessionsCreated = 0;
    QStringList closedSessions;
    // Overwritten by each CreateSession, so a test that still needs the older session must copy
    // the path before it binds again.
    QString lastSession;
    QVariantMap lastShortcut; // the properties the program sent
    // Recorded even when nothing is granted, because changeTrigger() names the shortcut by it.
    QString lastShortcutId;
    // settle() sends a Register call too and overwrites this, so the program's own registration
    // has to be checked before settle() is used.
    QString registeredAppId;

    // Takes the session as an argument instead of using lastSession, so that a test can also send
    // activations for a closed session or a foreign one.
    void activate(const QString& session, const QString& id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kShortcuts, QStringLiteral("Activated"));
        // The D-Bus signature follows from the types held by the variants: object path, string,
        // unsigned 64-bit timestamp, option map. A plain string for the session or a plain int for
        // the time would give a signal of another signature.
        signal.setArguments({QVariant::fromValue(QDBusObjectPath(session)), id,
                             QVariant::fromValue(qulonglong(1)), QVariantMap()});
        m_bus.send(signal);
    }
    // Needs an earlier BindShortcuts, which is what fills lastShortcutId; before that the signal
    // would name a shortcut with an empty id.
    void changeTrigger(const QString& session, const QString& description) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kShortcuts, QStringLiteral("ShortcutsChanged"));
        PortalShortcut shortcut{lastShortcutId,
                                {{QStringLiteral("trigger_description"), description}}};
        signal.setArguments({QVariant::fromValue(QDBusObjectPath(session)),
                             QVariant::fromValue(QList<PortalShortcut>{shortcut})});
        m_bus.send(signal);
    }

    // QDBusVirtualObject demands this method, but calls reach handleMessage() without any
    // introspection data.
    QString introspect(const QString&) const override { return {}; }

    // Returning true tells Qt that the message has been dealt with. Session and Registry calls are
    // answered before hasShortcuts is looked at, so a desktop without the shortcuts interface
    // still accepts the registration, and settle() works in either case.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        // Session paths lie below kPath; these calls arrive here because the object is registered
        // for the whole subtree.
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session") &&
            member == QLatin1String("Close")) {
            closedSessions << message.path();
            m_bus.send(message.createReply());
            return true;
        }
        if (message.interface() == QLatin1String("org.freedesktop.host.portal.Registry")) {
            registeredAppId = args.value(0).toString();
            m_bus.send(message.createReply());
            return true;
        }
        // An error reply ends the call at once; with no reply the client would have to wait for
        // its timeout to learn that the interface is absent.
        if (message.interface() != kShortcuts || !hasShortcuts) {
            m_bus.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("No such interface")));
            return true;
        }
        // The options are the last argument of both CreateSession and BindShortcuts. They arrive
        // still in marshalled form, hence the qdbus_cast.
        const QVariantMap options = qdbus_cast<QVariantMap>(args.last());
        // By the portal's convention the request path follows from the caller's bus name and its
        // token, so the client can listen for the Response before it makes the call.
        const QString request = testing::PortalRequestPath(
            message, options.value(QStringLiteral("handle_token")).toString());
        // The reply carries only the request's path; the outcome follows in the Response signal.
        // Both leave on one connection, so the client sees them in this order.
        m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        uint code = 0;
        QVariantMap results;
        if (member == QLatin1String("CreateSession")) {
            ++sessionsCreated;
            lastSession = testing::PortalSessionPath(
                message, options.value(QStringLiteral("session_handle_token")).toString());
            results.insert(QStringLiteral("session_handle"), lastSession); // a string, as sent
            // Replaced with every session, so with bindsAtCreation a second bind is answered from
            // the second session's list and not from the first one's.
            sessionShortcuts = PortalShortcutsOf(options.value(QStringLiteral("shortcuts")));
        } else if (member == QLatin1String("BindShortcuts")) {
            // Argument 0 of BindShortcuts is the session; the list is argument 1.
            const QList<PortalShortcut> shortcuts =
                bindsAtCreation ? sessionShortcuts : PortalShortcutsOf(args.value(1));
            // With no shortcut in the list the earlier values stay. In a first session that means
            // an empty id, so a program that named nothing at CreateSession gets back a shortcut
            // that is not its own.
            if (shortcuts.size() == 1) {
                lastShortcutId = shortcuts[0].id;
                lastShortcut = shortcuts[0].properties;
            }
            code = bindAnswer;
            PortalShortcut granted{
                lastShortcutId,
                {{QStringLiteral("description"), lastShortcut.value(QStringLiteral("description"))},
                 {QStringLiteral("trigger_description"),
                  describe(lastShortcut.value(QStringLiteral("preferred_trigger")).toString())}}};
            // The list goes out even when bindAnswer is 1, so a client that looked at the list and
            // not at the code would take a refusal for a binding.
            results.insert(QStringLiteral("shortcuts"),
                           QVariant::fromValue(grantNothing ? QList<PortalShortcut>{}
                                                            : QList<PortalShortcut>{granted}));
        }
        // The signal comes from the request's path, not from kPath, which is how the client
        // matches an answer to its call.
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response.setArguments({code, results});
        m_bus.send(response);
        return true;
    }

private:
    // The connection the fixture registers this object on, so replies and signals come from the
    // peer that the client called.
    QDBusConnection m_bus;
};

// Puts the fake portal and the program's client on two connections to one private bus, so every
// call really crosses it. Both ends are served by the test's thread: a test has to wait by
// processing events, never by blocking.
class GlobalShortcutsTest : public ::testing::Test {
protected:
    // A skip returns from here with the members still empty; googletest calls TearDown() all the
    // same, which then resets nothing.
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // Needed before a list of shortcuts can be put into a message or read from one.
        RegisterPortalShortcutTypes();
        // A bus of its own that starts no services: the desktop's real portal must stay out.
        bus.emplace();
        ASSERT_TRUE(bus->ok()) << bus->error().toStdString();
        QDBusConnection portalBus = bus->connect();
        ASSERT_TRUE(portalBus.isConnected());
        m_portalName = portalBus.name();
        portal = std::make_unique<FakePortal>(portalBus);
        // The object is in place before the service name is claimed, so no call addressed to the
        // name can find the path empty. SubPath also brings in the calls made to session paths
        // below kPath.
        ASSERT_TRUE(portalBus.registerVirtualObject(kPath, portal.get(), QDBusConnection::SubPath));
        ASSERT_TRUE(portalBus.registerService(kService));
        client = std::make_unique<QDBusConnection>(bus->connect());
        ASSERT_TRUE(client->isConnected());
    }
    void TearDown() override {
        // The shortcuts object goes before the client connection it was given, since its
        // destruction still sends a Close for its session.
        shortcuts.reset();
        client.reset();
        // Closes the connections and ends the daemon.
        bus.reset();
        // Only after the connection on which it is registered has been closed.
        portal.reset();
    }
    // The callbacks are set before any bind(), so no change is missed. They count into the
    // fixture, which therefore must outlive the object; TearDown() sees to that.
    GlobalShortcuts& make() {
        shortcuts = std::make_unique<GlobalShortcuts>(QStringLiteral("org.vorplex.Vorplex"),
                                                      QStringLiteral("toggle-recording"),
                                                      QStringLiteral("录像/停止"), *client);
        shortcuts->onActivated = [this] { ++activations; };
        shortcuts->onChanged = [this] { ++changes; };
        return *shortcuts;
    }
    // Lets the bus deliver what is on its way (a signal that must have no effect, say).
    void settle() {
        QDBusMessage ping = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
            QStringLiteral("Register"));
        ping.setArguments({QStringLiteral("org.vorplex.Vorplex"), QVariantMap()});
        // The portal answers in order, so the reply comes after every signal sent before it.
        QDBusPendingCall call = client->asyncCall(ping);
        // The call has to be asynchronous: the fake answers in this same thread, so a blocking
        // call would wait for a reply that nobody could send.
        WaitForEvents([&] { return call.isFinished(); });
        QCoreApplication::processEvents();
    }

    QString portalConnection() const { return m_portalName; }

    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    int activations = 0;
    int changes = 0;

private:
    // Optional so that the daemon is started only after the check that it is installed.
    std::optional<testing::PrivateSessionBus> bus;
    QString m_portalName;
};

TEST_F(GlobalShortcutsTest, BindsOneShortcutWithThePreferredTriggerAndShowsTheDesktopsWords) {
    GlobalShortcuts& s = make();
    s.bind("CTRL+SHIFT+F9");
    // The state changes inside bind() itself, before any event has been processed.
    EXPECT_EQ(s.state(), GlobalShortcuts::State::Binding);
    ASSERT_TRUE(WaitForEvents([&] { return s.state() == GlobalShortcuts::State::Bound; }))
        << s.error();
    EXPECT_EQ(portal->registeredAppId, QStringLiteral("org.vorplex.Vorplex"));
    EXPECT_EQ(portal->sessionsCreated, 1);
    EXPECT_EQ(portal->lastShortcutId, QStringLiteral("toggle-recording"));
    EXPECT_EQ(portal->lastShortcut.value(QStringLiteral("preferred_trigger")).toString(),
              QStringLiteral("CTRL+SHIFT+F9"));
    EXPECT_EQ(portal->lastShortcut.value(QStringLiteral("description")).toString(),
              QStringLiteral("录像/停止"));
    // The desktop's wording, not the "CTRL+SHIFT+F9" that was passed to bind().
    EXPECT_EQ(s.triggerText(), "Ctrl+Shift+F9");
    EXPECT_GE(changes, 2); // binding, then bound

    // The user changes the key in the desktop's settings.
    const int before = changes;
    portal->changeTrigger(portal->lastSession, QStringLiteral("Alt+F7"));
    EXPECT_TRUE(WaitForEvents([&] { return s.triggerText() == "Alt+F7"; }));
    // One signal must give exactly one notification.
    EXPECT_EQ(changes, before + 1);
}

TEST_F(GlobalShortcutsTest, OnlyItsOwnShortcutInItsOwnSessionActivates) {
    GlobalShortcuts& s = make();
    s.bind("F9");
    ASSERT_TRUE(WaitForEvents([&] { return s.state() == GlobalShortcuts::State::Bound; }));
    const QString session = portal->lastSession;
    portal->activate(session, QStringLiteral("toggle-recording"));
    ASSERT_TRUE(WaitForEvents([&] { return activations == 1; }));
    // Each of these two signals is wrong in one respect only: the first has the right session and
    // a foreign id, the second the right id and a foreign session.
    portal->activate(session, QStringLiteral("another-shortcut"));
    portal->activate(QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/other"),
                     QStringLiteral("toggle-recording"));
    settle();
    EXPECT_EQ(activations, 1);

    // Choosing another hotkey asks the desktop again, in a new session; the old one is closed
    // and its activations count no more.
    s.bind("CTRL+F8");
    // The session count makes sure that Bound is the second session's state and not what was left
    // from the first.
    ASSERT_TRUE(WaitForEvents([&] {
        return portal->sessionsCreated == 2 && s.state() == GlobalShortcuts::State::Bound;
    }));
    EXPECT_EQ(portal->closedSessions, QStringList{session});
    EXPECT_EQ(s.triggerText(), "Ctrl+F8");
    // The stale activation goes first. If it counted, the wait below could end on it, and the
    // valid one would then bring the total to 3; the check after settle() catches that.
    portal->activate(session, QStringLiteral("toggle-recording"));
    portal->activate(portal->lastSession, QStringLiteral("toggle-recording"));
    ASSERT_TRUE(WaitForEvents([&] { return activations == 2; }));
    settle();
    EXPECT_EQ(activations, 2);

    // The session ends with the program.
    const QString last = portal->lastSession;
    shortcuts.reset();
    EXPECT_TRUE(WaitForEvents([&] { return portal->closedSessions.contains(last); }));
}

TEST_F(GlobalShortcutsTest, ADesktopWithoutThePortalIsToldApartFromARefusal) {
    portal->hasShortcuts = false;
    GlobalShortcuts& s = make();
    s.bind("F9");
    EXPECT_TRUE(WaitForEvents([&] { return s.state() == GlobalShortcuts::State::Unavailable; }));
    EXPECT_EQ(s.triggerText(), "");

    portal->hasShortcuts = true;
    portal->bindAnswer = 1; // declined in the desktop's dialog
    // The same object is bound again after Unavailable, so that state must not be final.
    s.bind("F9");
    ASSERT_TRUE(WaitForEvents([&] { return s.state() == GlobalShortcuts::State::Failed; }));
    EXPECT_EQ(s.triggerText(), "");
    EXPECT_FALSE(s.error().empty());
    // The refused CreateSession never set lastSession, so this is the session of the declined
    // bind. It must be closed although nothing was bound in it.
    EXPECT_TRUE(
        WaitForEvents([&] { return portal->closedSessions.contains(portal->lastSession); }));
    portal->activate(portal->lastSession, QStringLiteral("toggle-recording"));
    settle();
    EXPECT_EQ(activations, 0);
}

TEST_F(GlobalShortcutsTest, ASuccessWithoutTheShortcutIsNoBindingUntilTheDesktopListsIt) {
    portal->grantNothing = true;
    GlobalShortcuts& s = make();
    s.bind("F9");
    ASSERT_TRUE(WaitForEvents([&] { return s.state() == GlobalShortcuts::State::NotGranted; }))
        << s.error();
    EXPECT_EQ(s.triggerText(), "");
    EXPECT_FALSE(s.error().empty());
    // The session stays open, because the later ShortcutsChanged signal belongs to it.
    EXPECT_TRUE(portal->closedSessions.isEmpty());

    // The user binds a key to it in the desktop's own settings later on.
    portal->changeTrigger(portal->lastSession, QStringLiteral("Meta+R"));
    ASSERT_TRUE(WaitForEvents([&] { return s.state() == GlobalShortcuts::State::Bound; }));
    EXPECT_EQ(s.triggerText(), "Meta+R");
    EXPECT_TRUE(s.error().empty());
    portal->activate(portal->lastSession, QStringLiteral("toggle-recording"));
    EXPECT_TRUE(WaitForEvents([&] { return activations == 1; }));
}

TEST_F(GlobalShortcutsTest, ADesktopThatBindsOnlyWhatTheSessionWasCreatedWithBindsIt) {
    portal->bindsAtCreation = true;
    GlobalShortcuts& s = make();
    s.bind("CTRL+F9");
    ASSERT_TRUE(WaitForEvents([&] { return s.state() == GlobalShortcuts::State::Bound; }))
        << s.error();
    // Asserted, not expected: the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(portal->sessionShortcuts.size(), 1);
    EXPECT_EQ(portal->sessionShortcuts[0].id, QStringLiteral("toggle-recording"));
    EXPECT_EQ(s.triggerText(), "Ctrl+F9");

    // A new hotkey goes to the new session's creation too.
    s.bind("ALT+F8");
    ASSERT_TRUE(WaitForEvents([&] {
        return portal->sessionsCreated == 2 && s.state() == GlobalShortcuts::State::Bound;
    }));
    EXPECT_EQ(s.triggerText(), "Alt+F8");
}

TEST_F(GlobalShortcutsTest, NoPortalServiceOnTheBusIsNoPortal) {
    // Gives up only the name; the connection and the object stay. Looking the connection up by its
    // name yields the same one that SetUp() opened.
    ASSERT_TRUE(QDBusConnection(portalConnection()).unregisterService(kService));
    GlobalShortcuts& s = make();
    s.bind("F9");
    EXPECT_TRUE(WaitForEvents([&] { return s.state() == GlobalShortcuts::State::Unavailable; }))
        << s.error();
}

} // namespace
} // namespace vp
