// The program on a Wayland-like session whose desktop has a global shortcuts portal that answers
// the binding with success and binds no key (as KDE Plasma's portal did before the program named
// its shortcut at the session's creation, and does when the user removed the key): a stand-in
// portal and notification server on a private session bus, the program's windows on Xvfb. The
// program's own F9 must still start a recording, and the user be told once.
#include "tests/e2e/ProgramFixture.h"
#include "tests/support/PortalPaths.h"
#include "tests/support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <memory>
#include <optional>

namespace vp::e2e {
namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

// The stand-in desktop: global shortcuts that grant nothing, a screen-cast portal that only
// counts the requests (the sign that the hotkey started a recording), and a notification server
// that keeps what it was asked to show.
class StandInDesktop : public QDBusVirtualObject {
public:
    explicit StandInDesktop(QDBusConnection bus) : m_bus(std::move(bus)) {}

    int shortcutBindings = 0;
    int screenCastRequests = 0;
    QStringList noticeBodies;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString interface = message.interface();
        const QString member = message.member();
        if (interface == kNotifications && member == QLatin1String("Notify")) {
            noticeBodies << message.arguments().value(4).toString();
            m_bus.send(message.createReply(uint(noticeBodies.size())));
            return true;
        }
        if (member == QLatin1String("Get") &&
            message.arguments().value(0).toString() ==
                QLatin1String("org.freedesktop.portal.ScreenCast")) {
            m_bus.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(4)))));
            return true; // its version: the program goes on to ask for a session
        }
        if (interface == QLatin1String("org.freedesktop.portal.ScreenCast")) {
            ++screenCastRequests;
        } else if (interface == QLatin1String("org.freedesktop.portal.GlobalShortcuts")) {
            answerShortcuts(message);
            return true;
        } else if (interface == QLatin1String("org.freedesktop.portal.Session") ||
                   interface == QLatin1String("org.freedesktop.host.portal.Registry")) {
            m_bus.send(message.createReply());
            return true;
        }
        m_bus.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("not in this stand-in")));
        return true;
    }

private:
    void answerShortcuts(const QDBusMessage& message) {
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().last());
        const QString request = vp::testing::PortalRequestPath(
            message, options.value(QStringLiteral("handle_token")).toString());
        m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        if (message.member() == QLatin1String("CreateSession")) {
            results.insert(
                QStringLiteral("session_handle"),
                vp::testing::PortalSessionPath(
                    message, options.value(QStringLiteral("session_handle_token")).toString()));
        } else if (message.member() == QLatin1String("BindShortcuts")) {
            ++shortcutBindings; // success, and no shortcut in the answer
        }
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response.setArguments({uint(0), results});
        m_bus.send(response);
    }

    QDBusConnection m_bus;
};

class ProgramNoDesktopKeyTest : public ProgramFixture {
protected:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr)
            application = std::make_unique<QCoreApplication>(argc, argv);
        bus.emplace();
        ASSERT_TRUE(bus->ok()) << bus->error().toStdString();
        QDBusConnection connection = bus->connect();
        desktop = std::make_unique<StandInDesktop>(connection);
        ASSERT_TRUE(connection.registerVirtualObject(kPortalPath, desktop.get()));
        ASSERT_TRUE(connection.registerVirtualObject(
            QStringLiteral("/org/freedesktop/Notifications"), desktop.get()));
        ASSERT_TRUE(connection.registerService(kPortal));
        ASSERT_TRUE(connection.registerService(kNotifications));
    }
    void TearDown() override {
        if (process.pid() > 0) {
            process.signal(SIGTERM);
            process.wait();
        }
        bus.reset();
        desktop.reset();
    }
    // Waits while the stand-in answers the program.
    bool waitServing(const std::function<bool()>& condition,
                     std::chrono::milliseconds patience = kPatience) {
        return WaitFor(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            patience);
    }
    bool panelShown() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.viewable && w.rect == kPanel)
                return true;
        return false;
    }

    int argc = 1;
    char name[8] = "e2e";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    std::optional<vp::testing::PrivateSessionBus> bus;
    std::unique_ptr<StandInDesktop> desktop;
};

TEST_F(ProgramNoDesktopKeyTest, F9StillStartsARecordingAndTheUserIsToldOnce) {
    writeSettings("[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9");
    process = program.start({}, {},
                            {{"DBUS_SESSION_BUS_ADDRESS", bus->address().toStdString()},
                             {"VORPLEX_CAPTURE", "portal"}});
    ASSERT_TRUE(waitServing([&] { return panelShown() && desktop->shortcutBindings == 1; }));
    ASSERT_TRUE(waitServing([&] { return !desktop->noticeBodies.isEmpty(); }))
        << "the user was not told that the desktop bound no key";
    const QString told = desktop->noticeBodies.first();
    EXPECT_TRUE(told.contains(QStringLiteral("vorplex --toggle"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("F9"))) << told.toStdString();

    // The program kept its own key: F9 starts a recording, which asks the screen-cast portal.
    EXPECT_EQ(desktop->screenCastRequests, 0);
    ASSERT_TRUE(x.xdotool("key F9"));
    EXPECT_TRUE(waitServing([&] { return desktop->screenCastRequests > 0; }))
        << "F9 did nothing after the desktop bound no key";
    EXPECT_EQ(desktop->shortcutBindings, 1);
    EXPECT_EQ(desktop->noticeBodies.size(), 1);
}

} // namespace
} // namespace vp::e2e
