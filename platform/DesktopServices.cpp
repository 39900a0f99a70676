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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>

namespace vp {

namespace {

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// False when no handler could be started for the folder.
bool openFolderOf(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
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
            if (!openFolderOf(path) && failed)
                failed();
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
                             if (finished->isError() && !openFolderOf(path) && failed)
                                 failed();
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

// Makes the folder private to the user (0700) when it is missing; true when it is a folder now.
bool makePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes every missing folder of the absolute path, each private to the user.
bool makePrivateFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        if (!makePrivateFolder(path.substr(0, slash)))
            return false;
    return makePrivateFolder(path);
}

// The user's own trash ($XDG_DATA_HOME/Trash, made when missing and private to the user: what
// was thrown away is nobody else's to read) when it lies on the file's device, so that a move
// into it is a rename; empty otherwise. Checked here because where Qt finds no
// trash it may leave the file in "files" and "info" folders of the current directory instead.
std::string homeTrashFor(const std::string& path) {
    std::string dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        dataHome = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        dataHome = std::string(home) + "/.local/share";
    else
        return {};
    const std::string trash = dataHome + "/Trash";
    for (const char* part : {"/files", "/info"})
        if (!makePrivateFolders(trash + part))
            return {};
    struct stat trashInfo, fileInfo;
    if (::stat(trash.c_str(), &trashInfo) != 0 || ::stat(path.c_str(), &fileInfo) != 0 ||
        trashInfo.st_dev != fileInfo.st_dev)
        return {};
    return trash;
}

// Whether a record of a thrown-away file can be made in the trash's "info" folder. Qt tries name
// after name for as long as it cannot make one, so a folder that refuses every file must be found
// out before the move is asked for.
bool trashTakesRecords(const std::string& trash) {
    const std::string probe = trash + "/info/.vorplex-" + std::to_string(::getpid()) + ".probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Moves the file into the trash found for it, only when that trash can take its records.
bool moveInto(const std::string& trash, const std::string& path) {
    QString inTrash;
    return trashTakesRecords(trash) && QFile::moveToTrash(toQString(path), &inTrash);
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

bool moveToTrash(const std::string& path) {
    const std::string trash = homeTrashFor(path);
    return !trash.empty() && moveInto(trash, path);
}

bool moveToTrashOrDelete(const std::string& path) {
    const std::string trash = homeTrashFor(path);
    if (trash.empty())
        return ::unlink(path.c_str()) == 0;
    // With a trash at hand the user expects the file back from it: a move that fails leaves the
    // file where it is rather than losing it.
    return moveInto(trash, path);
}

} // namespace vp
