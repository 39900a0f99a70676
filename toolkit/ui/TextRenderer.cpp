#include "toolkit/ui/TextRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <mutex>

namespace vp {

namespace {

// The program names its faces as Chinese systems do; on Linux the Noto CJK families take their
// place (installed with fonts-noto-cjk), so Chinese texts never render as boxes.
void addFaceSubstitutions() {
    // Substitutions hold for the whole process, so one registration serves every later font;
    // call_once also makes a second thread wait until the first has finished it.
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                                   {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Sans")});
        QFont::insertSubstitutions(QStringLiteral("宋体"),
                                   {QStringLiteral("Noto Serif CJK SC"),
                                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Serif")});
    });
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Hints as numbered by the program: 1 and 2 draw single-bit glyphs, 3 anti-aliases on the pixel
// grid, 4 and 5 anti-alias without grid fitting, 0 leaves the platform's choice.
void applyRenderingHint(QPainter& painter, QFont& font, int hint) {
    switch (hint) {
    case 1:
    case 2:
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        font.setStyleStrategy(QFont::NoAntialias);
        break;
    case 3:
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        font.setHintingPreference(QFont::PreferFullHinting);
        break;
    case 4:
    case 5:
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        font.setHintingPreference(QFont::PreferNoHinting);
        break;
    default:
        break;
    }
}

// With the baseline at the ascent, y = 0 is the top of the line, the same origin DrawText works
// from. The left edge need not be 0, since a glyph's ink may start beside its origin.
QRectF outlineBounds(const QString& text, const QFont& font) {
    QPainterPath path;
    path.addText(QPointF(0, QFontMetricsF(font).ascent()), font, text);
    return path.boundingRect();
}

} // namespace

QFont TextFont(const std::string& face, int size, bool bold) {
    addFaceSubstitutions();
    QFont font(toQString(face));
    // Where no face of the name is installed, the desktop's own fallback is then a sans one too.
    if (face == kCjkSansFace || face == "微软雅黑")
        font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(size, 1));
    font.setBold(bold);
    return font;
}

QRectF MeasureText(std::string_view text, const std::string& face, int size, bool bold) {
    return outlineBounds(toQString(text), TextFont(face, size, bold));
}

void DrawText(QPainter& painter, std::string_view text, const TextStyle& style, int left, int top,
              int right, int bottom) {
    const double innerWidth = right - left - 2, innerHeight = bottom - top - 2;
    const double x0 = left + 1, y0 = top + 1;

    painter.save();
    QFont font = TextFont(style.face, style.size, style.bold);
    // Has to come before the measuring and setFont, because it changes the font both of them use.
    applyRenderingHint(painter, font, style.renderingHint);
    const QString string = toQString(text);
    const QRectF bounds = outlineBounds(string, font);
    const double bx = bounds.x(), by = bounds.y(), bw = bounds.width(), bh = bounds.height();

    // For example 5 gives column 2 and row 1: middle right.
    const int column = style.alignment % 3, row = style.alignment / 3;
    double x = x0, y = y0;
    if (style.alignment != 0) {
        // Taking off bx puts the ink, not the line's origin, on the target. Centred in a box from
        // 0 to 100 with bx = 2 and bw = 40, x is 1 + (98 - 40) / 2 - 2 = 28, so the ink spans 30
        // to 70.
        if (column == 0)
            x = row == 1 ? x0 + bx + 1 : x0 + 1 - bx; // middle-left adds the offset
        else if (column == 1)
            x = x0 + (innerWidth - bw) / 2 - bx;
        else
            x = x0 + innerWidth - bw - 1 - bx;
        if (row == 0)
            y = y0 + 1 - by;
        else if (row == 1)
            y = y0 + (innerHeight - bh) / 2 - by;
        else
            y = y0 + innerHeight - bh - 1 - by;
    }

    painter.setFont(font);
    const double ascent = QFontMetricsF(font).ascent(); // (x, y) is the top-left of the line
    if (style.shadow) {
        painter.setPen(QColor(0, 0, 0));
        painter.drawText(QPointF(x + 1, y + 1 + ascent), string);
    }
    painter.setPen(QColor::fromRgb(style.colour | 0xFF000000u));
    painter.drawText(QPointF(x, y + ascent), string);
    painter.restore();
}

} // namespace vp
