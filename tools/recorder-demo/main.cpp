// Shows the red region frame and the recording toolbar while a recording runs, over a sample
// window, for looking at them and for the screenshot in docs/. Works in a temporary directory
// (the clip and the settings go there) and quits after the given milliseconds.
// With --countdown S the recording begins with an S-second countdown; with --pause-after-ms N it
// is paused N milliseconds in.
//   vp_recorder_demo [--quit-after-ms N] [--countdown S] [--pause-after-ms N]
#include "platform/ScreenPixels.h"
#include "platform/qt/QtWindowSystem.h"
#include "recording/ui/CCapWnd.h"
#include "recording/ui/CRecorderDlg.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <string>

namespace {

// Something to record: a window with a gradient and a few shapes.
class SampleWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(40, 70, 120));
        gradient.setColorAt(1, QColor(200, 140, 60));
        painter.fillRect(rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(240, 240, 240));
        painter.drawEllipse(QRect(width() / 2 - 120, height() / 2 - 120, 240, 240));
        painter.setBrush(QColor(60, 160, 90));
        painter.drawRect(QRect(80, 80, 200, 120));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(28);
        painter.setFont(font);
        painter.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignHCenter | Qt::AlignBottom,
                         "A sample window being recorded");
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int quitAfterMs = 0, countdown = 0, pauseAfterMs = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after-ms") == 0) {
            quitAfterMs = std::stoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--countdown") == 0) {
            countdown = std::stoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--pause-after-ms") == 0) {
            pauseAfterMs = std::stoi(argv[i + 1]);
        }
    }
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QDir().mkdir("movies");

    SampleWindow sample;
    sample.setGeometry(100, 80, 1000, 620);
    sample.show();

    vp::CCapWnd frame;
    frame.borderLeft = frame.borderTop = frame.borderRight = frame.borderBottom = 4;
    frame.Create();
    vp::CRecorderDlg toolbar(frame);
    toolbar.desktop = vp::DesktopSessionFor(vp::ProcessDesktopEnvironment(argc, argv));
    toolbar.desktop.windows = vp::QtWindowSystem();
    frame.SetToolbar(&toolbar);
    toolbar.create();
    frame.MoveWindowPixels(vp::Rect::fromSize(200, 150, 808, 458));
    frame.show();
    toolbar.show();
    toolbar.settings.more.countdown = countdown;
    toolbar.OnOK();
    if (pauseAfterMs > 0) {
        QTimer::singleShot(pauseAfterMs, &application, [&] { toolbar.TogglePause(); });
    }

    if (quitAfterMs > 0) {
        QTimer::singleShot(quitAfterMs, &application, [&] {
            if (!toolbar.Idle()) {
                toolbar.OnOK();
            }
            // The toolbar is still showing while its recording drains, and a dialog refuses the
            // close that quit() asks of every shown window; the demo ends regardless.
            QApplication::exit(0);
        });
    }
    return application.exec();
}
