#include "web/ui/GifClipboard.h"

#include "web/SharePage.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace vp {

QMimeData* MakeGifMimeData(const std::string& absolutePath, const QByteArray& gif) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/gif"), gif);
    // The first frame, for programs that take only still pictures (offered as image/png).
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "gif");
    QImage first = reader.read();
    if (!first.isNull())
        data->setImageData(first);
    const QString url = QString::fromStdString(FileUrl(absolutePath));
    data->setUrls({QUrl(url)});
    data->setData(QStringLiteral("x-special/gnome-copied-files"), ("copy\n" + url).toUtf8());
    // The address holds no character that HTML would read, as FileUrl escapes them all.
    data->setHtml(QStringLiteral("<img src=\"%1\" />").arg(url));
    return data;
}

bool CopyGifToClipboard(const std::string& absolutePath) {
    std::string gif; // offered as image/gif, so it must be one
    if (!ReadSharedGif(absolutePath, gif))
        return false;
    QGuiApplication::clipboard()->setMimeData(
        MakeGifMimeData(absolutePath, QByteArray::fromStdString(gif)));
    return true;
}

} // namespace vp
