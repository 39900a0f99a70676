// Notices in the desktop's notification area (org.freedesktop.Notifications over Qt D-Bus): sends
// one with its texts, picture and action buttons, and calls back when the user picks an action.
// Without a notification server on the session bus nothing is shown and nothing is said: a
// notice is a courtesy, never an error. A notice's number means something only to the server that
// gave it, so an action is taken only from that server, and only while it still owns the name.
// User-interface thread (a Qt application object).
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace vp {

struct DesktopNotice {
    QString appName;
    QString summary;
    QString body;
    QImage image;                                     // sent as the image-data hint; none when null
    std::vector<std::pair<QString, QString>> actions; // key, button label
    QVariantMap hints;                                // further hints (category, desktop-entry)
};

// The image-data hint: (width, height, row stride, has alpha, 8 bits, channels, RGBA bytes).
QVariant NotificationImageHint(const QImage& image);

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DesktopNotifications() override;

    // Sends the notice; `onAction` gets the key of the action the user picks, at most once.
    void send(const DesktopNotice& notice, std::function<void(const QString& key)> onAction);
    // Notices on their way to the server, and those shown and not closed yet (whose actions
    // still call back).
    int sendingCount() const { return m_sending; }
    size_t openCount() const { return m_open.size(); }

private slots:
    void onActionInvoked(uint id, const QString& key, const QDBusMessage& signal);
    void onClosed(uint id, uint reason, const QDBusMessage& signal);
    void onOwnerChanged();

private:
    struct OpenNotice {
        QString server; // the unique bus name of the server that showed it
        std::function<void(const QString&)> onAction;
    };
    void sent(QDBusPendingCallWatcher* call, std::function<void(const QString&)> onAction);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_owner;
    int m_sending = 0;
    std::map<uint, OpenNotice> m_open;
};

} // namespace vp
