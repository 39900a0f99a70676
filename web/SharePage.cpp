#include "web/SharePage.h"

#include "platform/PercentEncoding.h"
#include "platform/ReplaceFile.h"
#include "settings/AppPaths.h"
#include "settings/WebAddress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace vp {

namespace {

// "[LOCAL_IMG]" is replaced by the GIF's address.
constexpr const char* kViewerTemplate =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
    "<title>[TITLE]</title>\n"
    "<style type=\"text/css\">\n"
    "body { background: #272727; margin: 0; }\n"
    ".img { margin-top: 5%; }\n"
    // A picture larger than the window is shown whole, scaled down to fit above its size line;
    // a smaller one keeps its own size.
    "#onlyimg { max-width: 100%; max-height: calc(100vh - 5vw - 40px); vertical-align: top; }\n"
    "#imgsize { color: #B4B4B4; font: 12px/16px \"Noto Sans CJK SC\", sans-serif; margin-top: 6px; "
    "}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<div class=\"img\" data-tag=\"share_1\" align=\"center\">"
    "<img id=\"onlyimg\" src=\"[LOCAL_IMG]\" />"
    "<div id=\"imgsize\">[IMG_SIZE]</div></div>\n"
    "</body>\n"
    "</html>\n";

constexpr const char* kPlaceholder = "[LOCAL_IMG]";
constexpr const char* kSizePlaceholder = "[IMG_SIZE]";
constexpr const char* kTitlePlaceholder = "[TITLE]";

std::string shown(const ShownText& text, ShowText show) {
    return show != nullptr ? show(text) : text.chinese();
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Without a '#', find gives npos and substr then returns the whole address.
std::string_view withoutFragment(std::string_view url) {
    return url.substr(0, url.find('#'));
}

} // namespace

std::string FileUrl(const std::string& absolutePath) {
    return "file://" + PercentEncodePath(absolutePath);
}

std::string ShareSchemeUrl(const std::string& absolutePath) {
    return std::string(kShareScheme) + ":" + PercentEncodePath(absolutePath);
}

std::string SharedPictureUrl(const std::string& gifFullPath) {
    std::string url = ShareSchemeUrl(gifFullPath);
    struct stat info = {};
    // The bare address is still usable, so a failed look at the file is not reported as an error.
    if (gifFullPath.empty() || ::stat(gifFullPath.c_str(), &info) != 0)
        return url;
    return url + "?v=" + std::to_string(info.st_ino) + "-" + std::to_string(info.st_size) + "-" +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

std::string ShareSchemePath(std::string_view url) {
    const std::string prefix = std::string(kShareScheme) + ":";
    if (url.substr(0, prefix.size()) != prefix)
        return {};
    url.remove_prefix(prefix.size());
    // A '?' or '#' in a file name was written as %3F or %23, so a raw one ends the path. The cut
    // must come before decoding, or such names would be cut short.
    url = withoutFragment(url.substr(0, url.find('?')));
    std::string path;
    for (size_t i = 0; i < url.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands. For "%41" at the end of the
        // address, i + 2 is the last index, so the escape is still decoded, to 'A'.
        if (url[i] == '%' && i + 2 < url.size() && hexValue(url[i + 1]) >= 0 &&
            hexValue(url[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2]));
            i += 2;
        } else {
            path += url[i];
        }
    }
    // Only absolute paths are given back, so a relative address cannot be resolved against the
    // working directory.
    if (path.empty() || path[0] != '/')
        return {};
    return path;
}

std::string BuildViewerPage(const std::string& imageUrl, const std::string& sizeText,
                            ShowText show) {
    std::string page = kViewerTemplate;
    size_t at = page.find(kTitlePlaceholder);
    page.replace(at, std::char_traits<char>::length(kTitlePlaceholder),
                 shown({"Web", VP_TRANSLATE_NOOP("Web", "动图查看"), {}}, show));
    at = page.find(kPlaceholder);
    page.replace(at, std::char_traits<char>::length(kPlaceholder), imageUrl);
    at = page.find(kSizePlaceholder);
    page.replace(at, std::char_traits<char>::length(kSizePlaceholder), sizeText);
    return page;
}

bool ReadGifPictureSize(const std::string& path, int& width, int& height) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[10] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) ||
        std::memcmp(header, "GIF8", 4) != 0)
        return false;
    // The logical screen's size, little-endian, right after the six bytes of the signature.
    width = header[6] | header[7] << 8;
    height = header[8] | header[9] << 8;
    return width > 0 && height > 0;
}

std::string PictureSizeText(int width, int height, ShowText show) {
    if (width <= 0 || height <= 0)
        return {};
    return shown({"Web",
                  VP_TRANSLATE_NOOP("Web", "原尺寸 %1 × %2"),
                  {std::to_string(width), std::to_string(height)}},
                 show);
}

std::string PictureSizeTextOf(const std::string& gifFullPath, ShowText show) {
    int width = 0, height = 0;
    return ReadGifPictureSize(gifFullPath, width, height) ? PictureSizeText(width, height, show)
                                                          : "";
}

std::string ShareGifFullPath(const std::string& gifPath) {
    if (!gifPath.empty() && gifPath[0] == '/')
        return gifPath;
    std::string base = StartupDirectory();
    if (base.empty()) {
        // With a null buffer getcwd allocates the result itself, so it has to be freed here. If
        // this fails too, base stays empty and the path ends up below "/".
        char* current = ::getcwd(nullptr, 0);
        if (current != nullptr) {
            base = current;
            std::free(current);
        }
    }
    return base + "/" + gifPath;
}

bool WriteViewerPage(const std::string& pagePath, const std::string& gifFullPath,
                     std::string* error, ShowText show) {
    const std::string page =
        BuildViewerPage(SharedPictureUrl(gifFullPath), PictureSizeTextOf(gifFullPath, show), show);
    // Only our own window reads the page, so nobody else needs to.
    const std::string failure = ReplaceFileContents(pagePath, page, ReplaceMode::Private);
    if (!failure.empty() && error)
        *error = "cannot write " + pagePath + " (" + failure + ")";
    return failure.empty();
}

bool ReadSharedGif(const std::string& path, std::string& bytes, size_t maxBytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > maxBytes)
        return false;
    std::string content;
    content.resize(static_cast<size_t>(info.st_size));
    // The read goes into a local string, so `bytes` is left untouched on every failure.
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    // A file that grew since is cut at the size it had; one that shrank is refused.
    if (file.gcount() != static_cast<std::streamsize>(content.size()))
        return false;
    // The four characters match both GIF87a and GIF89a. A file shorter than that, even an empty
    // one, compares unequal and is refused.
    if (content.compare(0, 4, "GIF8") != 0)
        return false;
    bytes = std::move(content);
    return true;
}

ViewerNavigation DecideViewerNavigation(std::string_view url, std::string_view viewerPageUrl,
                                        bool mainFrame) {
    // Fragments are ignored on both sides, so a jump within the page still counts as the page,
    // while a different query does not. Without a viewer page address nothing can match. Frames
    // inside the page are refused whatever their address.
    if (mainFrame && !viewerPageUrl.empty() &&
        withoutFragment(url) == withoutFragment(viewerPageUrl))
        return ViewerNavigation::Show;
    if (mainFrame && IsWebAddress(url))
        return ViewerNavigation::OpenOutside;
    return ViewerNavigation::Refuse;
}

} // namespace vp
