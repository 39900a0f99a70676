/*
 * Sends notices as asynchronous Notify calls and routes the server's signals back to their
 * callbacks. The reply to a call brings the server's id, under which sent() files the callback in
 * m_open. The two signals, subscribed to for the object's lifetime, carry that id: an action or a
 * closing removes the entry, and ids not filed here are ignored.
 */
#include "platform/DesktopNotifications.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vp {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A server that takes longer than this shows nothing of ours anyway.
constexpr int kCallTimeoutMs = 5000;

} // namespace

QVariant NotificationImageHint(const QImage& image) {
    // Converting first makes the 8 bits and 4 channels below true for every input format. An image
    // 10 pixels wide and 5 high then has a stride of 40 and 200 bytes.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const QByteArray bytes(reinterpret_cast<const char*>(rgba.constBits()),
                           qsizetype(rgba.sizeInBytes()));
    QDBusArgument argument;
    argument.beginStructure();
    argument << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
             << bytes;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

DesktopNotifications::DesktopNotifications(QDBusConnection bus) : m_bus(std::move(bus)) {
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications() {
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(onActionInvoked(uint, QString)));
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(onClosed(uint, uint)));
}

void DesktopNotifications::send(const DesktopNotice& notice,
                                std::function<void(const QString& key)> onAction) {
    if (!m_bus.isConnected())
        return;
    QStringList actions;
    // The protocol wants one flat list with keys and labels alternating, so two actions give four
    // strings.
    for (const auto& [key, label] : notice.actions)
        actions << key << label;
    QVariantMap hints = notice.hints;
    if (!notice.image.isNull())
        hints.insert(QStringLiteral("image-data"), NotificationImageHint(notice.image));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The 0 means that no earlier notice is replaced, and the -1 leaves the display time to the
    // server.
    call.setArguments(
        {notice.appName, uint(0), QString(), notice.summary, notice.body, actions, hints, int(-1)});
    // Asynchronous: a slow or missing server never holds up the program.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    ++m_sending;
    // The watcher is a child of this object, so destroying the object drops pending replies and
    // the captured this is not used afterwards.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, onAction = std::move(onAction)](QDBusPendingCallWatcher* finished) {
                sent(finished, onAction);
            });
}

void DesktopNotifications::sent(QDBusPendingCallWatcher* call,
                                std::function<void(const QString&)> onAction) {
    call->deleteLater();
    // Counted down before the error check, so failed calls leave the count too.
    --m_sending;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError())
        return; // no notification server: the notice is simply not shown
    m_open[reply.value()] = std::move(onAction);
}

void DesktopNotifications::onActionInvoked(uint id, const QString& key) {
    const auto found = m_open.find(id);
    if (found == m_open.end())
        return; // another program's notice, or one of ours already answered
    // Moved out and erased before the call, so the callback may itself send notices, and a
    // repeated signal for this id finds nothing.
    std::function<void(const QString&)> onAction = std::move(found->second);
    m_open.erase(found);
    if (onAction)
        onAction(key);
}

void DesktopNotifications::onClosed(uint id, uint) {
    // Does nothing when the id is unknown or its action has already been picked.
    m_open.erase(id);
}

} // namespace vp
