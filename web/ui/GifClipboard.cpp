#include "web/ui/GifClipboard.h"

#include "gifmaking/GifAnimation.h"
#include "web/SharePage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace vp {

namespace {

QImage firstFrame(const QByteArray& gif) {
    GifAnimation animation;
    std::vector<uint8_t> pixels;
    if (!LoadGifBytes(std::vector<uint8_t>(gif.begin(), gif.end()), 0, 0, 0, 0, animation) ||
        !RenderGifFrame(animation, 0, pixels))
        return {};
    // Blue, green, red, alpha bytes are a little-endian ARGB word; the rows come bottom first.
    const QImage bottomUp(pixels.data(), animation.width, animation.height, animation.width * 4,
                          QImage::Format_ARGB32);
    return bottomUp.mirrored(false, true);
}

} // namespace

QMimeData* MakeGifMimeData(const std::string& absolutePath, const QByteArray& gif) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/gif"), gif);
    // The first frame, for programs that take only still pictures (offered as image/png). Read
    // as the tiles read it, whose cost is bounded by the GIF's screen whatever its frames claim.
    const QImage first = firstFrame(gif);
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
