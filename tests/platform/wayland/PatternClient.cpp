// A full-screen Wayland client for the screen-cast tests: four bands of colour across the screen,
// shifted by one colour every 150 ms, and another four below y = 300. Prints "shown" once its
// first picture has reached the compositor (the compositor asked for the next one); SIGUSR1
// freezes the pattern, for recordings of a still screen.
#include "tests/platform/wayland/Pattern.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using vp::testing::kBandWidth;
using vp::testing::kColours;
using vp::testing::kPalette;
using vp::testing::kSplitY;

int g_signalPipe[2];

void onFreeze(int) {
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

class Pattern : public QRasterWindow {
public:
    int phase = 0;
    bool shown = false;
    int paintedFull = 0; // paints at the full-screen size

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int x = 0, band = 0; x < width(); x += kBandWidth, ++band) {
            p.fillRect(x, 0, kBandWidth, kSplitY, QColor(kPalette[(band + phase) % kColours]));
            p.fillRect(x, kSplitY, kBandWidth, height() - kSplitY,
                       QColor(kPalette[(band + phase + 2) % kColours]));
        }
        if (width() < 1280 || shown)
            return;
        // The next paint is answered only after the compositor has taken this picture.
        if (++paintedFull == 1) {
            requestUpdate();
        } else {
            shown = true;
            std::printf("shown\n");
            std::fflush(stdout);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    std::signal(SIGUSR1, onFreeze);
    Pattern window;
    QTimer shift;
    QObject::connect(&shift, &QTimer::timeout, [&] {
        window.phase = (window.phase + 1) % kColours;
        window.update();
    });
    QSocketNotifier freeze(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&freeze, &QSocketNotifier::activated, [&] {
        char byte;
        (void)!::read(g_signalPipe[0], &byte, 1);
        shift.stop();
        std::printf("frozen\n");
        std::fflush(stdout);
    });
    window.showFullScreen();
    shift.start(150);
    return app.exec();
}
