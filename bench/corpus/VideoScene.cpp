// A video player window on the desktop showing a landscape: the camera pans (the hills faster
// than the mountains behind them), clouds drift, birds cross and a balloon rises; the grass has a
// fine grain, the sky smooth gradients. The progress bar and the time move on.
#include "bench/corpus/CorpusPainting.h"
#include "bench/corpus/Scene.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vp::corpus {

namespace {

// Paints one frame of a desktop with a video window, worked out entirely from the frame index. Two
// panorama layers, wider than the picture, are built once from per-pixel noise when the scene is
// constructed. Painting then slides them left by different amounts and draws the moving things
// between and over them, clipped to the content rectangle. Nothing is remembered between frames,
// so they can be painted in any order.
constexpr int kContentWidth = 1440, kContentHeight = 810;
// Each layer is wider than the picture by its step times kPanFrames: 1440 + 220 = 1660 for the far
// one, 1440 + 660 = 2100 for the near one. The right edge stays covered only while the index is at
// most kPanFrames.
constexpr int kFarPanPx = 2, kNearPanPx = 6; // per frame
constexpr int kPanFrames = 110;

QRgb mixRgb(QRgb a, QRgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return qRgb(static_cast<int>(Mix(qRed(a), qRed(b), t)),
                static_cast<int>(Mix(qGreen(a), qGreen(b), t)),
                static_cast<int>(Mix(qBlue(a), qBlue(b), t)));
}

QRgb shade(QRgb colour, double amount) { // amount in [-1, 1]
    auto channel = [&](int c) {
        // A channel of 100 at -0.25 gives 75; 200 at 0.5 would give 300 and stops at 255.
        return std::clamp(static_cast<int>(std::lround(c * (1 + amount))), 0, 255);
    };
    return qRgb(channel(qRed(colour)), channel(qGreen(colour)), channel(qBlue(colour)));
}

// Sky, sun and two mountain ranges; opaque.
QImage makeFarLayer() {
    QImage image(kContentWidth + kFarPanPx * kPanFrames, kContentHeight, QImage::Format_RGB32);
    const QRgb zenith = qRgb(38, 92, 168), horizon = qRgb(246, 196, 150);
    const QRgb farRock = qRgb(118, 134, 170), nearRock = qRgb(84, 98, 122);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double sunDistance = std::hypot(x - 1100.0, y - 330.0);
            QRgb pixel = mixRgb(zenith, horizon, std::pow(y / 520.0, 1.6));
            pixel = mixRgb(pixel, qRgb(255, 240, 210), std::exp(-sunDistance / 90.0));
            // The second coordinate is held at 0, so the ridge height depends on the column alone
            // and forms a skyline.
            const double farRidge =
                380 + 70 * SmoothNoise(x, 0, 260, 1) + 30 * SmoothNoise(x, 0, 70, 2);
            const double nearRidge =
                470 + 80 * SmoothNoise(x, 0, 330, 3) + 24 * SmoothNoise(x, 0, 45, 4);
            if (y > farRidge) {
                // Haze grows from 0 at the ridge to 1 at 160 lines below it, so the foot of the
                // range fades towards the horizon colour.
                const double haze = std::clamp((y - farRidge) / 160.0, 0.0, 1.0);
                pixel = mixRgb(shade(farRock, 0.12 * (SmoothNoise(x, y, 18, 5) - 0.5)),
                               mixRgb(farRock, horizon, 0.35), haze);
            }
            // Tested after the far range so that the nearer one overwrites it.
            if (y > nearRidge) {
                const double grain = SmoothNoise(x, y, 6, 6) - 0.5;
                // Snow lies only in the top 14 lines under the ridge, in stretches chosen by
                // column; elsewhere 0 leaves the rock as it is.
                const double snow = y < nearRidge + 14 && SmoothNoise(x, 0, 90, 7) > 0.6 ? 0.6 : 0;
                pixel =
                    mixRgb(shade(nearRock, 0.3 * grain + 0.15 * (SmoothNoise(x, y, 40, 8) - 0.5)),
                           qRgb(240, 244, 250), snow);
            }
            row[x] = pixel;
        }
    }
    return image;
}

// The meadow and its trees, transparent above the hills' line.
QImage makeNearLayer() {
    QImage image(kContentWidth + kNearPanPx * kPanFrames, kContentHeight,
                 QImage::Format_ARGB32_Premultiplied);
    // The loop skips pixels above the ridge, and a new QImage is uninitialised, so they must be
    // cleared first. The pixels it does write are opaque, so they are already valid premultiplied
    // values.
    image.fill(Qt::transparent);
    const QRgb grass = qRgb(96, 142, 58), dry = qRgb(170, 160, 80);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double ridge =
                560 + 60 * SmoothNoise(x, 0, 400, 11) + 12 * SmoothNoise(x, 0, 60, 12);
            if (y < ridge)
                continue;
            const double depth = (y - ridge) / 250.0;
            QRgb pixel = mixRgb(grass, dry, SmoothNoise(x, y, 120, 13) * 0.7);
            // Multiplying y by 3 makes the smooth grain vary faster down the picture than across.
            // The depth term darkens the grass towards the viewer.
            pixel = shade(pixel, 0.22 * (LatticeNoise(x, y, 14) - 0.5) +
                                     0.18 * (SmoothNoise(x, y * 3, 5, 15) - 0.5) - 0.25 * depth);
            // Integer division gives each 3 x 3 block one answer, and the colour test uses the
            // same block, so a flower has a single colour.
            if (LatticeNoise(x / 3, y / 3, 16) > 0.996) // flowers
                pixel =
                    LatticeNoise(x / 3, y / 3, 17) > 0.5 ? qRgb(240, 230, 90) : qRgb(230, 240, 250);
            row[x] = pixel;
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One generator with a fixed seed feeds every tree, so adding or removing a draw changes all
    // that follows.
    Rng rng(19);
    for (int tree = 0; tree < 22; ++tree) {
        const double x = 60 + tree * 94 + rng.below(60);
        // Repeats the broad part of the meadow's ridge formula so the trunks stand on the ground;
        // change both together.
        const double base = 560 + 60 * SmoothNoise(x, 0, 400, 11) + 20 + rng.below(60);
        const double height = 120 + rng.below(120);
        painter.fillRect(QRectF(x - 5, base - height * 0.3, 10, height * 0.3), QColor(70, 50, 34));
        for (int blob = 0; blob < 9; ++blob) {
            const double bx = x + (rng.unit() - 0.5) * height * 0.5;
            const double by = base - height * (0.35 + rng.unit() * 0.6);
            QRadialGradient leaves(QPointF(bx - 8, by - 10), height * 0.3);
            leaves.setColorAt(0, QColor(70 + rng.below(30), 120 + rng.below(30), 50));
            leaves.setColorAt(1, QColor(24, 60, 28));
            painter.setPen(Qt::NoPen);
            painter.setBrush(leaves);
            painter.drawEllipse(QPointF(bx, by), height * 0.22, height * 0.2);
        }
    }
    return image;
}

class VideoScene : public Scene {
public:
    VideoScene() : m_far(makeFarLayer()), m_near(makeNearLayer()) {}

    int frameCount() const override { return 10 * kFramesPerSecond; }

    void paint(QImage& screen, int index) const override {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::Antialiasing);
        PaintWallpaper(painter, screen.rect());
        const QRect content = VideoContentRect();
        // Adds 36 lines above the content for the title and 60 below for the controls.
        const QRect window(content.left(), content.top() - 36, content.width(),
                           content.height() + 36 + 60);
        PaintWindow(painter, window, QStringLiteral("holiday-2026.mp4 — Videos"), true);

        painter.save();
        // The layers are wider than the content and would spill over the desktop without this
        // clip.
        painter.setClipRect(content);
        painter.translate(content.topLeft());
        paintPicture(painter, index);
        painter.restore();

        // QRect::bottom() is the last line inside, hence the + 1: content from 96, 810 high, puts
        // the controls at 906.
        const QRect controls(content.left(), content.bottom() + 1, content.width(), 60);
        painter.fillRect(controls, QColor(32, 32, 36));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        QPainterPath play;
        play.moveTo(controls.left() + 24, controls.top() + 18);
        play.lineTo(controls.left() + 24, controls.top() + 42);
        play.lineTo(controls.left() + 44, controls.top() + 30);
        painter.drawPath(play);
        const QRect track(controls.left() + 150, controls.top() + 28, controls.width() - 330, 5);
        painter.fillRect(track, QColor(90, 90, 96));
        // The video is 95 seconds long and starts at 34: frame 0 gives 34 / 95 = 0.358, or 397 of
        // the track's 1110 pixels.
        const double played = (34.0 + index / double(kFramesPerSecond)) / 95.0;
        painter.fillRect(QRect(track.left(), track.top(), int(track.width() * played), 5),
                         QColor(230, 60, 60));
        // Still uses the white brush and absent pen set for the play triangle; fillRect leaves
        // both alone.
        painter.drawEllipse(
            QPointF(track.left() + track.width() * played, track.center().y() + 0.5), 8, 8);
        painter.setPen(QColor(220, 220, 220));
        painter.setFont(SansFont(14));
        // Whole division moves the label once a second. Its fixed "0:" holds only below 60
        // seconds.
        const int seconds = 34 + index / kFramesPerSecond;
        painter.drawText(controls.adjusted(0, 0, -20, 0), Qt::AlignVCenter | Qt::AlignRight,
                         QString::asprintf("0:%02d / 1:35", seconds));
        PaintTaskbar(painter, index);
    }

private:
    // Draws back to front, with the origin at the content's top left corner as set by the caller.
    void paintPicture(QPainter& painter, int index) const {
        painter.drawImage(QPointF(-kFarPanPx * index, 0), m_far);
        // Clouds drift a little faster than the mountains move.
        for (int cloud = 0; cloud < 6; ++cloud) {
            // The 2000 keeps the dividend positive, since fmod keeps its sign. Positions wrap
            // within -180 to 1620: cloud 0 starts at 2080, which gives 280 - 180 = 100.
            const double x = std::fmod(cloud * 330.0 + 80 - index * 3.5 + 2000, 1800.0) - 180;
            const double y = 90 + (cloud * 53) % 170;
            for (int puff = 0; puff < 5; ++puff) {
                const QPointF centre(x + puff * 42, y + std::sin(puff * 1.7 + cloud) * 14);
                QRadialGradient soft(centre, 70);
                soft.setColorAt(0, QColor(255, 255, 255, 170));
                soft.setColorAt(1, QColor(255, 255, 255, 0));
                painter.setPen(Qt::NoPen);
                painter.setBrush(soft);
                painter.drawEllipse(centre, 70, 44);
            }
        }
        // The balloon rises and drifts.
        const QPointF balloon(420 + index * 1.2, 520 - index * 3.2);
        QRadialGradient envelope(balloon - QPointF(14, 18), 60);
        envelope.setColorAt(0, QColor(255, 140, 110));
        envelope.setColorAt(1, QColor(170, 30, 40));
        // The pen is still off from the clouds, so the envelope gets no outline.
        painter.setBrush(envelope);
        painter.drawEllipse(balloon, 38, 46);
        painter.fillRect(QRectF(balloon.x() - 9, balloon.y() + 56, 18, 14), QColor(110, 70, 40));
        painter.setPen(QPen(QColor(80, 60, 40), 1.2));
        painter.drawLine(balloon + QPointF(-30, 28), balloon + QPointF(-9, 56));
        painter.drawLine(balloon + QPointF(30, 28), balloon + QPointF(9, 56));

        // Drawn after the balloon, so meadow and trees hide it wherever they overlap.
        painter.drawImage(QPointF(-kNearPanPx * index, 0), m_near);

        // Birds flap across the sky.
        painter.setPen(QPen(QColor(30, 30, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
        // Without this the open wing curves would be filled with the balloon's gradient.
        painter.setBrush(Qt::NoBrush);
        for (int bird = 0; bird < 5; ++bird) {
            const QPointF at(200 + bird * 70 + index * 9.0,
                             200 + bird * 23 + std::sin(index * 0.3 + bird) * 8);
            const double wing = 10 * std::sin(index * 1.1 + bird * 2.0);
            QPainterPath path;
            path.moveTo(at + QPointF(-14, -wing));
            path.quadTo(at + QPointF(-6, -4), at);
            path.quadTo(at + QPointF(6, -4), at + QPointF(14, -wing));
            painter.drawPath(path);
        }
        // The light changes as a cloud passes the sun.
        const int dim = static_cast<int>(40 * std::pow(std::sin(index / 100.0 * M_PI), 2));
        painter.fillRect(QRect(0, 0, kContentWidth, kContentHeight), QColor(0, 0, 30, dim));
    }

    QImage m_far, m_near;
};

} // namespace

// In screen coordinates. The size must match the constants the layers are built from.
QRect VideoContentRect() {
    return {240, 96, kContentWidth, kContentHeight};
}

std::unique_ptr<Scene> MakeVideoScene() {
    return std::make_unique<VideoScene>();
}

} // namespace vp::corpus
