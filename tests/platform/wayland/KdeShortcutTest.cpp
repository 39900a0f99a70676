// The global shortcut through KDE Plasma's own portal and key daemon, on the headless KDE desktop
// (scripts/wayland-test.sh --desktop=kde): the binding must reach KWin's key daemon with the
// preferred key, and the daemon's press must come back as an activation.
#include "platform/wayland/GlobalShortcuts.h"
#include "tests/support/WaitForEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QStringList>
#include <gtest/gtest.h>

namespace vp {
namespace {

using testing::WaitForEvents;

const QString kDaemon = QStringLiteral("org.kde.kglobalaccel");
const QString kShortcutId = QStringLiteral("toggle-recording");

QDBusMessage callDaemon(const QString& path, const QString& interface, const QString& method,
                        const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kDaemon, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
}

// The key daemon's component that holds our shortcut; "" when none does.
QString componentHolding(const QString& shortcutId) {
    const QDBusMessage components =
        callDaemon(QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
                   QStringLiteral("allComponents"));
    for (const QDBusObjectPath& path :
         qdbus_cast<QList<QDBusObjectPath>>(components.arguments().value(0))) {
        const QDBusMessage names =
            callDaemon(path.path(), QStringLiteral("org.kde.kglobalaccel.Component"),
                       QStringLiteral("shortcutNames"));
        if (names.arguments().value(0).toStringList().contains(shortcutId))
            return path.path();
    }
    return {};
}

TEST(KdeShortcut, ThePreferredKeyIsBoundInKWinAndItsPressActivates) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    GlobalShortcuts shortcuts(QStringLiteral("org.vorplex.Vorplex"), kShortcutId,
                              QStringLiteral("录像/停止"));
    int activations = 0;
    shortcuts.onActivated = [&] { ++activations; };
    shortcuts.bind("F9");
    ASSERT_TRUE(WaitForEvents([&] { return shortcuts.state() != GlobalShortcuts::State::Binding; },
                              std::chrono::seconds(30)));
    ASSERT_EQ(shortcuts.state(), GlobalShortcuts::State::Bound) << shortcuts.error();
    EXPECT_EQ(shortcuts.triggerText(), "F9");

    const QString component = componentHolding(kShortcutId);
    ASSERT_FALSE(component.isEmpty()) << "KWin's key daemon holds no component with our shortcut";
    // The daemon presses the shortcut as the key would.
    const QDBusMessage pressed =
        callDaemon(component, QStringLiteral("org.kde.kglobalaccel.Component"),
                   QStringLiteral("invokeShortcut"), {kShortcutId, QStringLiteral("default")});
    ASSERT_NE(pressed.type(), QDBusMessage::ErrorMessage) << pressed.errorMessage().toStdString();
    EXPECT_TRUE(WaitForEvents([&] { return activations == 1; }));
}

} // namespace
} // namespace vp
