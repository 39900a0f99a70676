// Where the library's top-level windows (the trim window, the export window) open: beside their
// owner, the recorder panel at the screen's edge, so the library's tiles stay in view, and whole
// on the desktop; in the middle of the desktop without an owner in view. User-interface thread.
#pragma once

class QWidget;

namespace vp {

// Moves `window`, of the client size width x height, to its place beside `owner` (may be null).
void MoveBesideOwner(QWidget& window, const QWidget* owner, int width, int height);

} // namespace vp
