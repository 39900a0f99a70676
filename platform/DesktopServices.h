// What the windows ask of the desktop: open a web page in the default browser, show a file in the
// user's file manager, ask where to save a file, report an error, track a popup menu and drag data
// out to another program. The
// desktop's own services are the default; tests install a double that records the requests and
// answers the dialogs. User-interface thread only.
#pragma once

#include <QImage>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

namespace vp {

struct MenuItem {
    int id = 0;       // the command the item gives
    std::string text; // UTF-8
};

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Opens the address with the desktop's default handler; false when none takes it.
    virtual bool openUrl(const std::string& url) = 0;
    // Shows the file selected in the file manager; where no file manager answers, opens the
    // folder that holds it with the default handler. `failed` runs (maybe later, on this thread)
    // when neither could be started or the default handler reported a failure.
    virtual void showInFolder(const std::string& absolutePath, std::function<void()> failed) = 0;
    // The save dialog: proposes `proposedPath`, offers the filters (Qt's form: "Name (*.x);;...")
    // and returns the chosen path, or the empty text when the user cancels.
    virtual std::string askSaveFileName(QWidget* parent, const std::string& title,
                                        const std::string& proposedPath,
                                        const std::string& filters) = 0;
    virtual void showError(QWidget* parent, const std::string& title, const std::string& text) = 0;
    // Shows the menu at the global position and returns the chosen item's id, 0 for none.
    virtual int trackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items,
                               QPoint global) = 0;
    // Drags `data` (taken over) out of `source` as a copy, showing `picture` under the pointer,
    // until the user drops it somewhere or gives up. The desktop's drag and drop by default.
    virtual void dragOut(QWidget* source, QMimeData* data, const QImage& picture);
};

// The services in force: the installed ones, else the desktop's.
DesktopServices& desktopServices();
// Installs `services` (nullptr puts the desktop's back); the caller keeps ownership.
void setDesktopServices(DesktopServices* services);

} // namespace vp
