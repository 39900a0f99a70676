// What a work dragged out of the library carries: its GIF as a file, in the forms file managers,
// chat programs and browsers' upload fields take a dropped file in, and the picture shown under
// the pointer. User-interface thread only (Qt's mime data and images).
#pragma once

#include <QImage>

#include <string>

class QMimeData;

namespace vp {

// `text/uri-list` with the file's URL, and the desktop's copied-files form ("copy" and the URL),
// never marked as cut. The caller owns the result.
QMimeData* MakeWorkDragData(const std::string& absoluteGifPath);

// The work's picture at most 160 x 96, the size of a tile's picture; null for a null picture.
QImage WorkDragPicture(const QImage& picture);

} // namespace vp
