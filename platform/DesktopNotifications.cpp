/*
 * Sends notices as asynchronous Notify calls and files each callback in m_open under the number
 * the server replies with. The ActionInvoked and NotificationClosed signals then look that number
 * up, and either one ends the entry. Both also compare the sender's bus name with the one stored
 * from the reply. A change of the service's owner empties the whole map.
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
    // The fixed values below (alpha, 8 bits, 4 channels) hold only for this format, whatever the
    // caller's picture used; a 10 pixel wide image gives a row stride of 40.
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

DesktopNotifications::DesktopNotifications(QDBusConnection bus)
    : m_bus(std::move(bus)), m_owner(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange) {
    // The slots are matched by their signature text; the trailing QDBusMessage receives the signal
    // itself, which is where the handlers get the sender's name.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint, QDBusMessage)));
    connect(&m_owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &DesktopNotifications::onOwnerChanged);
}

DesktopNotifications::~DesktopNotifications() {
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(onClosed(uint, uint, QDBusMessage)));
}

void DesktopNotifications::send(const DesktopNotice& notice,
                                std::function<void(const QString& key)> onAction) {
    if (!m_bus.isConnected())
        return;
    QStringList actions;
    // One flat list of key, label, key, label: two actions make four strings.
    for (const auto& [key, label] : notice.actions)
        actions << key << label;
    QVariantMap hints = notice.hints;
    if (!notice.image.isNull())
        hints.insert(QStringLiteral("image-data"), NotificationImageHint(notice.image));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The argument types form the call's signature, hence the explicit uint and int. Number 0
    // replaces no earlier notice, the empty string names no icon, and -1 leaves the display time
    // to the server.
    call.setArguments(
        {notice.appName, uint(0), QString(), notice.summary, notice.body, actions, hints, int(-1)});
    // Asynchronous: a slow or missing server never holds up the program.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    ++m_sending;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, onAction = std::move(onAction)](QDBusPendingCallWatcher* finished) {
                sent(finished, onAction);
            });
}

void DesktopNotifications::sent(QDBusPendingCallWatcher* call,
                                std::function<void(const QString&)> onAction) {
    call->deleteLater();
    // Counted down before the error check, so a failed or timed-out call does not stay in
    // sendingCount().
    --m_sending;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError())
        return; // no notification server: the notice is simply not shown
    // The reply's sender is the server's unique name, the same form the signals carry, so the two
    // can be compared.
    m_open[reply.value()] = {reply.reply().service(), std::move(onAction)};
}

void DesktopNotifications::onActionInvoked(uint id, const QString& key,
                                           const QDBusMessage& signal) {
    const auto found = m_open.find(id);
    // Another program's notice, one of ours already answered, or a number another server gave.
    if (found == m_open.end() || found->second.server != signal.service())
        return;
    std::function<void(const QString&)> onAction = std::move(found->second.onAction);
    // Erased before the callback runs, so a repeated signal finds nothing and the callback may
    // itself send notices.
    m_open.erase(found);
    if (onAction)
        onAction(key);
}

void DesktopNotifications::onClosed(uint id, uint, const QDBusMessage& signal) {
    const auto found = m_open.find(id);
    if (found != m_open.end() && found->second.server == signal.service())
        m_open.erase(found);
}

void DesktopNotifications::onOwnerChanged() {
    // The server that showed our notices has gone or been replaced: a new one counts its notices
    // afresh, so the numbers we hold would name its notices, not ours.
    m_open.clear();
}

} // namespace vp
