// The page the share dialog shows a GIF in: a small XHTML document written to "temp/Upload.htm"
// with the GIF's address in it, and what the dialog's browser may do besides showing it. The
// browser reads the page and the GIF through the program's own address scheme (local pages may
// not read other files), so the page names the GIF by a "vorplex-share:" address of its absolute
// path. Addresses are escaped so that no file name can change what the page says.
// Pure functions (and a few file operations), any thread.
#pragma once

#include "platform/ShownText.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vp {

// How the page's texts are put: a window passes its translation (translatedText); without one
// they keep their Chinese. The texts hold no quote, backslash, "<" or "&".
using ShowText = std::string (*)(const ShownText& text);

// The scheme the share browser reads its page and picture through.
constexpr const char* kShareScheme = "vorplex-share";

// A GIF larger than this is neither shown nor copied: it is read whole into memory.
constexpr size_t kMaxSharedGifBytes = size_t{64} << 20;

// The file:// address of an absolute path with every byte outside the unreserved characters
// and "/" percent-encoded, so the result holds no quote, "<", "&", space, "#" or "?".
std::string FileUrl(const std::string& absolutePath);
// The same escaping under the share scheme: "vorplex-share:/..."
std::string ShareSchemeUrl(const std::string& absolutePath);
// The address the page shows the GIF by: its share address with a query that changes whenever the
// file does (its inode, size and modification time), so that a GIF replaced under the same path (a
// trim saved over its work) is read afresh rather than taken from the browser's cache. The query is
// left off when the file cannot be looked at; ShareSchemePath ignores it.
std::string SharedPictureUrl(const std::string& gifFullPath);
// The absolute path a share-scheme address names (escapes undone byte for byte, so names that
// are not valid UTF-8 survive); empty when the address is not one.
std::string ShareSchemePath(std::string_view url);

// The viewer document with the GIF at `imageUrl` (already escaped, as ShareSchemeUrl gives it),
// shown whole within the window, and `sizeText` (plain text, see PictureSizeText) under it.
std::string BuildViewerPage(const std::string& imageUrl, const std::string& sizeText = {},
                            ShowText show = nullptr);

// The GIF's own picture size, from its header: false when the file does not start like a GIF.
bool ReadGifPictureSize(const std::string& path, int& width, int& height);
// The line under the picture: "原尺寸 1246 × 699"; empty for no size.
std::string PictureSizeText(int width, int height, ShowText show = nullptr);
// PictureSizeText of the GIF's header, empty when it cannot be read.
std::string PictureSizeTextOf(const std::string& gifFullPath, ShowText show = nullptr);

// The GIF's full path: a path starting with "/" stays, any other is put below the start-up
// directory, whatever its length and whatever characters (":" too) its name holds.
std::string ShareGifFullPath(const std::string& gifPath);

// Writes BuildViewerPage of the GIF's share address and size to `pagePath`: into a new file beside
// it, then renamed over it, so the page is either the new one or, after a failure, not replaced.
// False with `error` in words when it cannot be written.
bool WriteViewerPage(const std::string& pagePath, const std::string& gifFullPath,
                     std::string* error = nullptr, ShowText show = nullptr);

// Reads a GIF to show or copy: false when the file cannot be read, is larger than `maxBytes` or
// does not start like a GIF. The path is used byte for byte.
bool ReadSharedGif(const std::string& path, std::string& bytes,
                   size_t maxBytes = kMaxSharedGifBytes);

// What the share browser does with an address it is asked to open: the viewer page is shown;
// a web address (http, https) goes to the user's browser; anything else is refused.
enum class ViewerNavigation { Show, OpenOutside, Refuse };
ViewerNavigation DecideViewerNavigation(std::string_view url, std::string_view viewerPageUrl,
                                        bool mainFrame);

} // namespace vp
