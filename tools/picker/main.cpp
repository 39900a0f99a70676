// Runs the region picker on the current display and prints what it returned: the picked
// rectangle in X pixels, or "cancelled". For trying the picker out and for its screenshot.
#include "platform/Messages.h"
#include "platform/qt/QtWindowSystem.h"
#include "recording/ui/CCatchScreenDlg.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    vp::DesktopSession desktop = vp::DesktopSessionFor(vp::ProcessDesktopEnvironment(argc, argv));
    QApplication application(argc, argv);
    desktop.windows = vp::QtWindowSystem();
    vp::CCatchScreenDlg picker(desktop);
    if (picker.doModal() == vp::kIdOk && picker.done) {
        const vp::Rect& r = picker.resultRect;
        std::printf("%d %d %d %d\n", r.left, r.top, r.right, r.bottom);
        return 0;
    }
    std::printf("cancelled\n");
    return 1;
}
