/*
 * Escapes a path byte by byte into a new string, with '/' left as the separator.
 */
#include "platform/PercentEncoding.h"

namespace vp {

std::string PercentEncodePath(std::string_view path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(path.size());
    // Unsigned, so that bytes from 0x80 up stay positive and c >> 4 stays inside kHex: 0xE4 gives
    // 14 and 4, hence "%E4".
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' ||
                           c == '/';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

} // namespace vp
