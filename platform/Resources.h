// The program's own pictures by number, compiled into it: PNG pictures, the icon and the cursors.
// User-interface thread (pixmaps and cursors need the application object).
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

namespace vp {

// PNG resource `id` (166 close, 167 minimise, 168 settings, 170 region, 173 whole screen, 192 the
// two-frame button sprite); a null image when there is none.
QImage loadPngResource(int id);
// Icon resource `id` (128: tray and dialogs); a null icon when there is none.
QIcon loadIconResource(int id);
// Cursor resource `id` (129 selection, 132 and 133 diagonal resize) with its hot spot in the
// middle of the picture; the arrow when there is none.
QCursor loadCursorResource(int id);

} // namespace vp
