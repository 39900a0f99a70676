/*
 * Loads each picture from its number, 128 from ":/res/128.png", and falls back when that yields no
 * pixmap.
 */
#include "platform/Resources.h"

#include <QPixmap>
#include <QString>

namespace vp {

namespace {

QString resourcePath(int id) {
    return QStringLiteral(":/res/%1.png").arg(id);
}

} // namespace

QImage loadPngResource(int id) {
    return QImage(resourcePath(id));
}

QIcon loadIconResource(int id) {
    const QPixmap pixmap(resourcePath(id));
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QCursor loadCursorResource(int id) {
    const QPixmap pixmap(resourcePath(id));
    if (pixmap.isNull()) {
        return QCursor(Qt::ArrowCursor);
    }
    // Halves round down: a picture 33 pixels wide has its hot spot at column 16.
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace vp
