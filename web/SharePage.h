// The page the share dialog shows a GIF in: a small XHTML document written to "temp/Upload.htm"
// with the GIF's file:// address in it. The address is escaped so that no file name can change
// what the page says. Pure functions (and one file write), any thread.
#pragma once

#include <string>

namespace vp {

// The file:// address of an absolute path with every byte outside the unreserved characters
// and "/" percent-encoded, so the result holds no quote, "<", "&", space, "#" or "?".
std::string FileUrl(const std::string& absolutePath);

// The viewer document with the GIF at `imageUrl` (already escaped, as FileUrl gives it).
std::string BuildViewerPage(const std::string& imageUrl);

// The GIF's full path: absolute paths stay, any other is made absolute against the start-up
// directory.
std::string ShareGifFullPath(const std::string& gifPath);

// Writes BuildViewerPage of the GIF's address to `pagePath`, replacing the whole file. False when
// the file cannot be written (the page then shows what it held before).
bool WriteViewerPage(const std::string& pagePath, const std::string& gifFullPath);

} // namespace vp
