// The screen-cast portal session against a stand-in desktop: a fake ScreenCast service on a
// private session bus (dbus-daemon), served from a thread of its own because the session's calls
// block the test's thread. It notes the window each Start names, answers each request as told or
// keeps the Start request open the way a dialog nobody answered does, and notes the requests and
// sessions closed.
#include "platform/wayland/PortalSession.h"
#include "platform/wayland/PortalNames.h"
#include "tests/support/PortalPaths.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include <unistd.h>

namespace vp {
namespace {

using portal::kPath;
using portal::kRequest;
using portal::kService;

const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// One entry of the "streams" result, sent as a structure of a node number and a property map.
struct CastStream {
    uint node;
    QVariantMap properties;
};

// The fields must be written in the order in which the reading operator takes them, since a D-Bus
// structure has no field names.
QDBusArgument& operator<<(QDBusArgument& arg, const CastStream& stream) {
    arg.beginStructure();
    arg << stream.node << stream.properties;
    arg.endStructure();
    return arg;
}

// Registering the type with Qt D-Bus needs this operator as well as the writing one, even though
// the fake only sends streams.
const QDBusArgument& operator>>(const QDBusArgument& arg, CastStream& stream) {
    arg.beginStructure();
    arg >> stream.node >> stream.properties;
    arg.endStructure();
    return arg;
}

} // namespace
} // namespace vp

// Must stand outside any namespace and before the first use of the type in a QVariant, which is
// why vp is closed above and opened again below.
Q_DECLARE_METATYPE(vp::CastStream)

namespace vp {
namespace {

// Its handler runs in the server thread while the test's thread sets and reads values. The
// settings are therefore atomics, and what was seen is kept under a lock.
class FakeScreenCast : public QDBusVirtualObject {
public:
    explicit FakeScreenCast(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // What the test sets before the session starts.
    std::atomic<uint> startAnswer{0};        // 1: cancelled in the dialog, 2: failed
    std::atomic<bool> leaveStartOpen{false}; // the dialog stays up until the request is closed
    // Points to a flag owned by the test, which must live until Start has been handled. It is
    // looked at only when leaveStartOpen is set.
    std::atomic<std::atomic<uint8_t>*> giveUpWhenAsked{nullptr}; // set to 1 once Start has come
    // Good for one CreateSession call, which clears it.
    std::atomic<bool> failNextSession{false}; // a backend that is being started again
    // Counts refused calls as well as accepted ones.
    std::atomic<int> sessionsAsked{0};

    // What the test reads afterwards (under the lock).
    struct Seen {
        // Stays empty until Start has come, which tells "not asked yet" apart from a Start that
        // named no window.
        std::optional<QString> parentWindow;
        QString startRequest;
        QStringList closedRequests;
        QStringList closedSessions;
    };
    // Returns a copy, so the test can go through it without holding up the server thread.
    Seen seen() {
        std::lock_guard lock(m_lock);
        return m_seen;
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            const QString name = args.value(1).toString();
            // The arguments of a property read are the interface and the name, so the name is
            // argument 1. Every property other than "version" reads as 1.
            const uint value = name == QLatin1String("version") ? 4u : 1u; // hidden pointer only
            m_bus.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (message.interface() == kRequest && member == QLatin1String("Close")) {
            // Noted before the reply goes out: a caller that has its reply will find the close in
            // seen().
            note([&](Seen& s) { s.closedRequests << message.path(); });
            m_bus.send(message.createReply());
            return true;
        }
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session")) {
            note([&](Seen& s) { s.closedSessions << message.path(); });
            m_bus.send(message.createReply());
            return true;
        }
        // Answered directly, without a request object or a Response signal, so it has to come
        // before the part that works with request paths.
        if (member == QLatin1String("OpenPipeWireRemote")) {
            int ends[2];
            if (::pipe(ends) != 0)
                return false;
            // QDBusUnixFileDescriptor holds a duplicate of the descriptor, so both ends of the
            // pipe can be closed here once the message is made. The client gets a descriptor of
            // its own and has to close that itself.
            m_bus.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[0]))));
            ::close(ends[0]);
            ::close(ends[1]);
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(args.last());
        const QString request = testing::PortalRequestPath(
            message, options.value(QStringLiteral("handle_token")).toString());
        // exchange() reads and clears the flag in one step, so the next attempt succeeds. The
        // member is compared first; otherwise some other call would use the flag up.
        if (member == QLatin1String("CreateSession") && failNextSession.exchange(false)) {
            ++sessionsAsked;
            m_bus.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("No such interface")));
            return true;
        }
        // Sent before the Response, so the client has the request's path first.
        m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        uint code = 0;
        QVariantMap results;
        if (member == QLatin1String("CreateSession")) {
            ++sessionsAsked;
            results.insert(
                QStringLiteral("session_handle"),
                testing::PortalSessionPath(
                    message, options.value(QStringLiteral("session_handle_token")).toString()));
        } else if (member == QLatin1String("Start")) {
            // Noted before the give-up flag is set below, so startRequest is already filled in by
            // the time the session can react to the flag.
            note([&](Seen& s) {
                s.parentWindow = args.value(1).toString();
                s.startRequest = request;
            });
            if (leaveStartOpen) {
                if (std::atomic<uint8_t>* giveUp = giveUpWhenAsked.load())
                    giveUp->store(1); // the user gives up while the dialog is open
                // No Response is sent: the request stays open until the client closes it.
                return true;
            }
            // The streams and the token are sent with a failing code too, so the session has to
            // judge by the code.
            code = startAnswer;
            CastStream stream{42, {{QStringLiteral("source_type"), 1u}}};
            results.insert(QStringLiteral("streams"),
                           QVariant::fromValue(QList<CastStream>{stream}));
            results.insert(QStringLiteral("restore_token"), QStringLiteral("token-2"));
        }
        QDBusMessage response =
            QDBusMessage::createSignal(request, kRequest, QStringLiteral("Response"));
        // The code must be an unsigned int, as the signal's signature follows from the variant
        // types. Calls that are neither CreateSession nor Start get 0 and an empty map, a plain
        // success.
        response.setArguments({code, results});
        m_bus.send(response);
        return true;
    }

private:
    // Runs the change under the lock. The change must not call seen() or note() itself, as the
    // mutex is not recursive.
    template <typename Change> void note(Change change) {
        std::lock_guard lock(m_lock);
        change(m_seen);
    }

    QDBusConnection m_bus;
    std::mutex m_lock;
    Seen m_seen;
};

// The session under test makes blocking calls, so the portal needs a thread with its own event
// loop; in the test's thread it could never answer them.
class PortalSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // Both the structure and the list of it must be known to Qt D-Bus before a "streams"
        // result can be sent.
        qDBusRegisterMetaType<CastStream>();
        qDBusRegisterMetaType<QList<CastStream>>();
        bus.emplace();
        ASSERT_TRUE(bus->ok()) << bus->error().toStdString();
        QDBusConnection portalBus = bus->connect();
        ASSERT_TRUE(portalBus.isConnected());
        m_portalName = portalBus.name();
        portal = std::make_unique<FakeScreenCast>(portalBus);
        ASSERT_TRUE(portalBus.registerVirtualObject(kPath, portal.get(), QDBusConnection::SubPath));
        // The portal's own thread answers while the session's calls block this one.
        server.start();
        // An object can be moved only from the thread it lives in, so this is done here. The
        // service name is claimed afterwards, when calls can already be handled in the server
        // thread.
        portal->moveToThread(&server);
        ASSERT_TRUE(portalBus.registerService(kService));
        client = std::make_unique<QDBusConnection>(bus->connect());
        ASSERT_TRUE(client->isConnected());
    }
    void TearDown() override {
        client.reset();
        bus.reset();
        // The thread has to end before the portal is deleted, or the portal could be destroyed in
        // the middle of a call. After a skipped SetUp() the thread never ran and both calls return
        // at once.
        server.quit();
        server.wait();
        portal.reset();
    }

    std::unique_ptr<FakeScreenCast> portal;
    std::unique_ptr<QDBusConnection> client;
    QThread server;

    QString portalConnection() const { return m_portalName; }

private:
    std::optional<testing::PrivateSessionBus> bus;
    QString m_portalName;
};

// Follows one complete start, then a second with no parent window. The descriptor handed over
// belongs to the caller, so the test closes it after each success.
TEST_F(PortalSessionTest, StartNamesTheWindowThatAskedAndHandsOverStreamAndToken) {
    PortalSession session(*client);
    PortalStartResult result;
    int fd = -1;
    std::string error;
    ASSERT_TRUE(session.start({}, nullptr, false, "x11:2a00007", result, fd, &error)) << error;
    ::close(fd);
    EXPECT_EQ(portal->seen().parentWindow, QStringLiteral("x11:2a00007"));
    ASSERT_EQ(result.streams.size(), 1u);
    EXPECT_EQ(result.streams[0].nodeId, 42u);
    EXPECT_EQ(result.restoreToken, "token-2");
    // A request that got its answer is finished and needs no Close.
    EXPECT_TRUE(portal->seen().closedRequests.isEmpty());
    session.close();
    EXPECT_EQ(portal->seen().closedSessions.size(), 1);

    // No window to name: the portal gets the empty string it reads as "none".
    PortalSession untied(*client);
    ASSERT_TRUE(untied.start({}, nullptr, false, {}, result, fd, &error)) << error;
    ::close(fd);
    // The first session left "x11:2a00007" here, so the empty string can only come from the second
    // Start.
    EXPECT_EQ(portal->seen().parentWindow, QString());
}

TEST_F(PortalSessionTest, GivingUpWhileTheDialogIsOpenClosesTheRequestAndTheSession) {
    // Declared outside the inner block because the session and the fake both hold its address.
    std::atomic<uint8_t> giveUp{0};
    portal->leaveStartOpen = true;
    portal->giveUpWhenAsked = &giveUp;
    {
        // The block ends the session's life before the last check, so a close made by its
        // destructor counts as well.
        PortalSession session(*client);
        PortalStartResult result;
        int fd = -1;
        std::string error;
        EXPECT_FALSE(session.start({}, &giveUp, false, "x11:1c", result, fd, &error));
        EXPECT_EQ(session.problem(), CaptureProblem::GivenUp) << error;
        // A start that was given up hands over no descriptor, so there is nothing to close.
        EXPECT_EQ(fd, -1);
        const FakeScreenCast::Seen seen = portal->seen();
        // Makes sure that Start was reached; the comparison below would otherwise be with an empty
        // path.
        ASSERT_FALSE(seen.startRequest.isEmpty());
        // The request itself is closed, which takes the desktop's dialog away.
        EXPECT_EQ(seen.closedRequests, QStringList{seen.startRequest});
    }
    EXPECT_EQ(portal->seen().closedSessions.size(), 1); // and nothing stays shared
}

TEST_F(PortalSessionTest, ABackendStartedAgainAfterAClosedDialogIsAskedOnceMore) {
    portal->failNextSession = true;
    PortalSession session(*client);
    PortalStartResult result;
    int fd = -1;
    std::string error;
    ASSERT_TRUE(session.start({}, nullptr, false, {}, result, fd, &error)) << error;
    ::close(fd);
    // The refused attempt and the one that succeeded.
    EXPECT_EQ(portal->sessionsAsked, 2);
}

TEST_F(PortalSessionTest, TheDesktopsAnswersAreToldApart) {
    // 7 is a code that the fake's other cases do not use: an unknown answer must count as a
    // failure, not as a success or a cancellation.
    const struct {
        uint answer;
        CaptureProblem want;
    } cases[] = {{1, CaptureProblem::Cancelled},
                 {2, CaptureProblem::PortalFailed},
                 {7, CaptureProblem::PortalFailed}};
    for (const auto& c : cases) {
        portal->startAnswer = c.answer;
        // A new session for each answer, so no problem or error text is left over from the case
        // before.
        PortalSession session(*client);
        PortalStartResult result;
        int fd = -1;
        std::string error;
        EXPECT_FALSE(session.start({}, nullptr, false, {}, result, fd, &error));
        EXPECT_EQ(session.problem(), c.want) << c.answer << ": " << error;
        EXPECT_FALSE(error.empty());
    }

    // No portal on the bus at all.
    ASSERT_TRUE(QDBusConnection(portalConnection()).unregisterService(kService));
    PortalSession session(*client);
    PortalStartResult result;
    int fd = -1;
    std::string error;
    EXPECT_FALSE(session.start({}, nullptr, false, {}, result, fd, &error));
    EXPECT_EQ(session.problem(), CaptureProblem::NoPortal) << error;
}

} // namespace
} // namespace vp
