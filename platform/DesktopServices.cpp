#include "platform/DesktopServices.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vp {

namespace {

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void openFolderOf(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

class SystemDesktopServices final : public DesktopServices {
public:
    bool openUrl(const std::string& url) override {
        return QDesktopServices::openUrl(QUrl(toQString(url)));
    }

    void showInFolder(const std::string& absolutePath) override {
        const QString path = toQString(absolutePath);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            openFolderOf(path);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems");
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        // Asynchronous: a file manager that is slow to start must not hold the user interface.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [path](QDBusPendingCallWatcher* finished) {
                             if (finished->isError())
                                 openFolderOf(path);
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

// The user's own trash ($XDG_DATA_HOME/Trash, made when missing) when it lies on the file's
// device, so that a move into it is a rename; empty otherwise. Checked here because where Qt finds
// no trash it may leave the file in "files" and "info" folders of the current directory instead.
std::string homeTrashFor(const std::string& path) {
    std::string dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        dataHome = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        dataHome = std::string(home) + "/.local/share";
    else
        return {};
    const std::string trash = dataHome + "/Trash";
    std::error_code error;
    for (const char* part : {"/files", "/info"}) {
        std::filesystem::create_directories(trash + part, error);
        if (error)
            return {};
    }
    struct stat trashInfo, fileInfo;
    if (::stat(trash.c_str(), &trashInfo) != 0 || ::stat(path.c_str(), &fileInfo) != 0 ||
        trashInfo.st_dev != fileInfo.st_dev)
        return {};
    return trash;
}

} // namespace

DesktopServices& desktopServices() {
    if (g_installed != nullptr)
        return *g_installed;
    static SystemDesktopServices system;
    return system;
}

void setDesktopServices(DesktopServices* services) {
    g_installed = services;
}

bool moveToTrashOrDelete(const std::string& path) {
    if (!homeTrashFor(path).empty()) {
        QString inTrash;
        if (QFile::moveToTrash(toQString(path), &inTrash))
            return true;
    }
    return ::unlink(path.c_str()) == 0;
}

} // namespace vp
