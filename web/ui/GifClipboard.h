// What the copy of a shared GIF puts on the clipboard, so that pasting into a chat program gives
// the animation rather than a still frame: the GIF's own bytes, its first frame as an image, its
// file address as a URL list and as a file manager's copied file, and an <img> as HTML.
// User-interface thread (the clipboard needs the application object).
#pragma once

#include <QByteArray>

#include <string>

class QMimeData;

namespace vp {

// The formats of the GIF at the absolute path whose content is `gif`; the caller owns the result.
// The path is taken byte for byte, so a name that is not valid UTF-8 keeps its address.
QMimeData* MakeGifMimeData(const std::string& absolutePath, const QByteArray& gif);

// Reads the GIF (up to kMaxSharedGifBytes) and hands its formats to the clipboard, which serves
// them while the program runs. False, leaving the clipboard as it was, when the file cannot be
// read, is too large or is no GIF.
bool CopyGifToClipboard(const std::string& absolutePath);

} // namespace vp
