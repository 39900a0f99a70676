#include "platform/DesktopServices.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QUrl>

namespace vp {

namespace {

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Opens the folder that holds `path` with the desktop's handler for folders, and runs `failed`
// when xdg-open cannot be started or says it found no handler (it exits non-zero then).
// QDesktopServices would only tell whether xdg-open started. The folder goes as one argument,
// never through a shell. The process is left parentless: xdg-open may hand over to the file
// manager itself, which must outlive this program.
void openFolderOf(const QString& path, const std::function<void()>& failed) {
    auto* opener = new QProcess;
    QObject::connect(opener, &QProcess::finished,
                     [opener, failed](int code, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || code != 0) && failed)
                             failed();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::errorOccurred,
                     [opener, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return; // a crash or a kill ends in finished too
                         if (failed)
                             failed();
                         opener->deleteLater();
                     });
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->start("xdg-open", {QFileInfo(path).absolutePath()});
}

class SystemDesktopServices final : public DesktopServices {
public:
    bool openUrl(const std::string& url) override {
        return QDesktopServices::openUrl(QUrl(toQString(url)));
    }

    void showInFolder(const std::string& absolutePath, std::function<void()> failed) override {
        const QString path = toQString(absolutePath);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            openFolderOf(path, failed);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems");
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        // Asynchronous: a file manager that is slow to start must not hold the user interface.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [path, failed](QDBusPendingCallWatcher* finished) {
                             if (finished->isError())
                                 openFolderOf(path, failed);
                             finished->deleteLater();
                         });
    }

    std::string askSaveFileName(QWidget* parent, const std::string& title,
                                const std::string& proposedPath,
                                const std::string& filters) override {
        return QFileDialog::getSaveFileName(parent, toQString(title), toQString(proposedPath),
                                            toQString(filters))
            .toStdString();
    }

    void showError(QWidget* parent, const std::string& title, const std::string& text) override {
        QMessageBox::warning(parent, toQString(title), toQString(text));
    }

    int trackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items, QPoint global) override {
        QMenu menu(owner);
        for (const MenuItem& item : items)
            menu.addAction(toQString(item.text))->setData(item.id);
        QAction* chosen = menu.exec(global);
        return chosen != nullptr ? chosen->data().toInt() : 0;
    }
};

DesktopServices* g_installed = nullptr;

} // namespace

void DesktopServices::dragOut(QWidget* source, QMimeData* data, const QImage& picture) {
    auto* drag = new QDrag(source); // Qt deletes it once the drag has ended
    drag->setMimeData(data);
    if (!picture.isNull()) {
        drag->setPixmap(QPixmap::fromImage(picture));
        drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    }
    drag->exec(Qt::CopyAction);
}

DesktopServices& desktopServices() {
    if (g_installed != nullptr)
        return *g_installed;
    static SystemDesktopServices system;
    return system;
}

void setDesktopServices(DesktopServices* services) {
    g_installed = services;
}

} // namespace vp
