// The control gallery: shows every dark control in each state. With --quit-after-ms N it ends by
// itself (for taking a screenshot); with --tooltip it moves the pointer onto the start button so
// that its tooltip opens.
#include "toolkit/ui/CStaticBar.h"
#include "tools/gallery/GalleryDlg.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int quitAfterMs = 0;
    bool tooltip = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after-ms") == 0 && i + 1 < argc) {
            quitAfterMs = std::stoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--tooltip") == 0) {
            tooltip = true;
        }
    }

    vp::GalleryDlg gallery;
    gallery.create();
    gallery.move(0, 0);
    gallery.show();
    if (tooltip) {
        QTimer::singleShot(300, [&gallery] {
            vp::CStaticBar* bar = gallery.tooltipBar();
            QCursor::setPos(bar->mapToGlobal(QPoint(150, 20)));
        });
        // Once the real pointer has left the strips, which would clear their hover.
        QTimer::singleShot(600, [&gallery] { gallery.hoverCloseBox(); });
    } else {
        gallery.hoverCloseBox();
    }
    if (quitAfterMs > 0) {
        QTimer::singleShot(quitAfterMs, &application, &QApplication::quit);
    }
    return application.exec();
}
