/*
 * Supplies the noise, font and drawing helpers from which the corpus scenes build their frames.
 * LoadCorpusFonts fills four family names that MonoFont, SansFont and CjkFont only read, so it has
 * to succeed before text is measured or painted. SmoothNoise blends four LatticeNoise values
 * through Ease and Mix, which are also open to the scenes for motion. The Paint functions draw
 * straight onto the caller's painter, later shapes covering earlier ones, so a scene calls them
 * from back to front.
 */
#include "bench/corpus/CorpusPainting.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vp::corpus {

namespace {

QString g_sans, g_sansBold, g_mono, g_cjk;

// Returns the first family the file provides, or an empty string after noting the path in missing.
// A file that will not load and one without families end in the same empty list. On success
// missing keeps its old value.
QString addFont(const char* path, QString& missing) {
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
    const QStringList families =
        id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        missing = QString::fromUtf8(path);
        return {};
    }
    return families.first();
}

QFont fontOf(const QString& family, int pixelSize, bool bold) {
    QFont font(family);
    // Pixels rather than points, so the layout does not shift with the resolution Qt reports for
    // the screen.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

double LatticeNoise(int64_t x, int64_t y, uint32_t seed) {
    // Unsigned products wrap modulo 2^64, so negative coordinates are as valid as positive ones.
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                 static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ (uint64_t{seed} << 32);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    // The top 53 bits are as many as a double holds exactly, so the largest result is 1 - 2^-53
    // and never rounds up to 1.
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

double SmoothNoise(double x, double y, double cell, uint32_t seed) {
    const double gx = x / cell, gy = y / cell;
    // floor keeps the cells even across zero: x = -3 with cell 8 gives -0.375, hence corner -1 and
    // fraction 0.625, where a plain cast would give corner 0 and a negative fraction.
    const auto x0 = static_cast<int64_t>(std::floor(gx)), y0 = static_cast<int64_t>(std::floor(gy));
    const double fx = Ease(gx - static_cast<double>(x0)), fy = Ease(gy - static_cast<double>(y0));
    const double top = Mix(LatticeNoise(x0, y0, seed), LatticeNoise(x0 + 1, y0, seed), fx);
    const double bottom =
        Mix(LatticeNoise(x0, y0 + 1, seed), LatticeNoise(x0 + 1, y0 + 1, seed), fx);
    return Mix(top, bottom, fy);
}

bool LoadCorpusFonts(QString& missing) {
    // All four files are tried even after a failure, so missing ends up naming the last one that
    // failed.
    g_sans = addFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", missing);
    g_sansBold = addFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", missing);
    g_mono = addFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", missing);
    g_cjk = addFont("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", missing);
    return !g_sans.isEmpty() && !g_sansBold.isEmpty() && !g_mono.isEmpty() && !g_cjk.isEmpty();
}

QFont MonoFont(int pixelSize) {
    return fontOf(g_mono, pixelSize, false);
}
QFont SansFont(int pixelSize, bool bold) {
    return fontOf(bold ? g_sansBold : g_sans, pixelSize, bold);
}
QFont CjkFont(int pixelSize) {
    return fontOf(g_cjk, pixelSize, false);
}

double Ease(double t) {
    // The curve is flat at both ends, so motion starts and stops gently and noise cells join
    // without a crease. For example, 0.25 gives 0.0625 * 2.5 = 0.15625.
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double Mix(double from, double to, double t) {
    return from + (to - from) * t;
}

void PaintWallpaper(QPainter& painter, const QRect& area) {
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0, QColor(24, 52, 96));
    sky.setColorAt(0.55, QColor(58, 98, 150));
    sky.setColorAt(1, QColor(120, 82, 128));
    painter.fillRect(area, sky);
    // Soft light blobs, as photographic wallpapers have.
    const struct {
        double x, y, r;
        QColor colour;
    } blobs[] = {{0.25, 0.3, 520, QColor(120, 170, 220, 90)},
                 {0.8, 0.7, 640, QColor(230, 150, 120, 70)},
                 {0.55, 0.15, 380, QColor(180, 220, 255, 60)}};
    for (const auto& blob : blobs) {
        // The centre scales with the area, while the radius is in pixels.
        const QPointF centre(area.left() + blob.x * area.width(),
                             area.top() + blob.y * area.height());
        QRadialGradient glow(centre, blob.r);
        glow.setColorAt(0, blob.colour);
        QColor clear = blob.colour;
        // A radial gradient continues its last colour beyond the radius, so ending at alpha 0 lets
        // the fill cover the whole area without a visible rim.
        clear.setAlpha(0);
        glow.setColorAt(1, clear);
        painter.fillRect(area, glow);
    }
}

// Does not save the painter: the text pen and the 13-pixel font stay set for the caller.
void PaintAppTitle(QPainter& painter, const QColor& bar, const QColor& text, const QString& title) {
    painter.fillRect(QRect(0, 0, kScreenWidth, 36), bar);
    painter.setPen(text);
    painter.setFont(SansFont(13));
    painter.drawText(QRect(0, 0, kScreenWidth, 36), Qt::AlignCenter, title);
}

QRect PaintWindow(QPainter& painter, const QRect& frame, const QString& title, bool active) {
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= 8; ++i) { // a shadow that fades out over eight pixels
        // The rectangles overlap, so the faint alpha adds up: beside the frame all eight lie on
        // top of each other, at the outer edge just one.
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(frame.adjusted(-i, -i + 4, i, i + 4), 8 + i, 8 + i);
    }
    painter.setBrush(QColor(246, 246, 246));
    painter.drawRoundedRect(frame, 8, 8);
    const QRect bar(frame.left(), frame.top(), frame.width(), 36);
    painter.setBrush(active ? QColor(222, 224, 228) : QColor(236, 236, 238));
    painter.drawRoundedRect(bar, 8, 8);
    // Squares off the lower half of the rounded bar, so that it meets the content in a straight
    // edge.
    painter.fillRect(bar.adjusted(0, 18, 0, 0),
                     active ? QColor(222, 224, 228) : QColor(236, 236, 238));
    painter.setPen(active ? QColor(30, 30, 30) : QColor(120, 120, 120));
    painter.setFont(SansFont(14, true));
    // The title stops 120 pixels short of the right edge; the leftmost button begins about 91
    // pixels from it.
    painter.drawText(bar.adjusted(16, 0, -120, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    const QColor buttons[] = {QColor(90, 180, 90), QColor(230, 180, 60), QColor(225, 80, 70)};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(active ? buttons[i] : QColor(200, 200, 200));
        painter.drawEllipse(QPointF(frame.right() - 84 + i * 28, bar.center().y() + 0.5), 7, 7);
    }
    painter.restore();
    // The frame's rounded bottom corners lie inside this rectangle, so a caller that fills it to
    // the last row paints over them.
    return QRect(frame.left(), frame.top() + 36, frame.width(), frame.height() - 36);
}

void PaintTaskbar(QPainter& painter, int frameIndex) {
    const QRect bar(0, kScreenHeight - 48, kScreenWidth, 48);
    painter.save();
    painter.fillRect(bar, QColor(28, 30, 36, 235));
    painter.setPen(Qt::NoPen);
    const QColor apps[] = {QColor(66, 133, 244), QColor(52, 168, 83),  QColor(251, 188, 5),
                           QColor(234, 67, 53),  QColor(150, 90, 200), QColor(0, 160, 170)};
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(apps[i]);
        painter.drawRoundedRect(QRect(16 + i * 52, bar.top() + 8, 32, 32), 7, 7);
    }
    // Integer division makes ten frames share a second: frame 0 shows 10:42:07 and frame 95 shows
    // 10:42:16. The hour is fixed text.
    const int seconds = 42 * 60 + 7 + frameIndex / kFramesPerSecond;
    const QString clock = QString::asprintf("10:%02d:%02d", seconds / 60 % 60, seconds % 60);
    painter.setPen(QColor(235, 235, 235));
    painter.setFont(SansFont(15));
    painter.drawText(bar.adjusted(0, 0, -20, 0), Qt::AlignVCenter | Qt::AlignRight,
                     clock + QStringLiteral("   2027-01-03"));
    painter.restore();
}

void PaintPointer(QPainter& painter, QPointF tip) {
    QPainterPath arrow;
    // The tip is the origin of the outline, so translating by the pointer position puts the tip
    // exactly there.
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 21);
    arrow.lineTo(5, 16);
    arrow.lineTo(9, 25);
    arrow.lineTo(12, 24);
    arrow.lineTo(8, 15);
    arrow.lineTo(15, 15);
    arrow.closeSubpath();
    painter.save();
    painter.translate(tip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    painter.restore();
}

} // namespace vp::corpus
