#include "library/ui/WorkDrag.h"

#include <QMimeData>
#include <QUrl>

namespace vp {

QMimeData* MakeWorkDragData(const std::string& absoluteGifPath) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(absoluteGifPath));
    auto* data = new QMimeData;
    data->setUrls({url});
    // GNOME's file managers and the programs that follow them read a dropped or pasted file from
    // this form; "copy" keeps the work where it is.
    data->setData("x-special/gnome-copied-files", "copy\n" + url.toEncoded());
    return data;
}

QImage WorkDragPicture(const QImage& picture) {
    if (picture.isNull())
        return {};
    return picture.scaled(160, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace vp
