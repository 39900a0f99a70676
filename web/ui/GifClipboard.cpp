#include "web/ui/GifClipboard.h"

#include "web/SharePage.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace vp {

QMimeData* MakeGifMimeData(const QString& absolutePath, const QByteArray& gif) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/gif"), gif);
    // The first frame, for programs that take only still pictures (offered as image/png).
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "gif");
    QImage first = reader.read();
    if (!first.isNull())
        data->setImageData(first);
    const QString url = QString::fromStdString(FileUrl(absolutePath.toStdString()));
    data->setUrls({QUrl(url)});
    data->setData(QStringLiteral("x-special/gnome-copied-files"), ("copy\n" + url).toUtf8());
    // The address holds no character that HTML would read, as FileUrl escapes them all.
    data->setHtml(QStringLiteral("<img src=\"%1\" />").arg(url));
    return data;
}

bool CopyGifToClipboard(const QString& absolutePath) {
    QFile file(absolutePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray gif = file.readAll();
    if (!gif.startsWith("GIF8"))
        return false; // offered as image/gif, so it must be one
    QGuiApplication::clipboard()->setMimeData(MakeGifMimeData(absolutePath, gif));
    return true;
}

} // namespace vp
