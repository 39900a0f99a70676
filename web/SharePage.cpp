#include "web/SharePage.h"

#include "settings/AppPaths.h"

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
    "<title>动图查看</title>\n"
    "<style type=\"text/css\">\n"
    "body { background: #272727; }\n"
    ".img { margin-top: 5%; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<div class=\"img\" data-tag=\"share_1\" align=\"center\">"
    "<img id=\"onlyimg\" src=\"[LOCAL_IMG]\" /></div>\n"
    "</body>\n"
    "</html>\n";

constexpr const char* kPlaceholder = "[LOCAL_IMG]";

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

std::string FileUrl(const std::string& absolutePath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        if (isUnreserved(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::string BuildViewerPage(const std::string& imageUrl) {
    std::string page = kViewerTemplate;
    size_t at = page.find(kPlaceholder);
    page.replace(at, std::char_traits<char>::length(kPlaceholder), imageUrl);
    return page;
}

std::string ShareGifFullPath(const std::string& gifPath) {
    return MakeAppPath(gifPath);
}

bool WriteViewerPage(const std::string& pagePath, const std::string& gifFullPath) {
    std::string page = BuildViewerPage(FileUrl(gifFullPath));
    std::ofstream file(pagePath, std::ios::binary | std::ios::trunc);
    file.write(page.data(), static_cast<std::streamsize>(page.size()));
    file.close();
    return !file.fail();
}

} // namespace vp
