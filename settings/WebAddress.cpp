/*
 * Judges an address by its text alone, with no lookup, and applies that to the two page addresses
 * of a profile. An address that fails is emptied in place, and its message joins the others, one
 * to a line.
 */
#include "settings/WebAddress.h"

#include "settings/GameProfile.h"

#include <cctype>

namespace vp {

namespace {

// The prefix must be lower case, since only the text is lowered.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool IsWebAddress(std::string_view address) {
    for (unsigned char c : address) {
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    std::string_view rest;
    if (startsWithNoCase(address, "http://"))
        rest = address.substr(7);
    else if (startsWithNoCase(address, "https://"))
        rest = address.substr(8);
    else
        return false;
    // The authority ends at the path, query or fragment; a backslash is a path separator to
    // browsers, so it ends it too.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    // The host follows the last "@": "user@" leaves nothing and is refused.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    // "[::1]:80" gives "[::1]"; without a "]", npos + 1 wraps to 0 and the host comes out empty.
    if (!host.empty() && host.front() == '[')
        host = host.substr(0, host.find(']') + 1); // an IPv6 literal keeps its colons
    else
        host = host.substr(0, host.find(':'));
    return !host.empty() && host != "[]";
}

std::string RefuseUnsafeAddresses(GameProfile& profile, Wording word) {
    std::string refused;
    auto check = [&refused, word](std::string& address, const char* what) {
        if (address.empty() || IsWebAddress(address))
            return;
        if (!refused.empty())
            refused += "\n";
        // The page's name is worded first, then the whole message, which needs the address before
        // it is cleared.
        refused += word({"Settings",
                         VP_TRANSLATE_NOOP(
                             "Settings", "Game.ini 中的%1地址不是 http 或 https 网址，已忽略：%2"),
                         {word({"Settings", what}), address}});
        address.clear();
    };
    check(profile.launcherUrl, VP_TRANSLATE_NOOP("Settings", "启动页"));
    check(profile.tiebaUrl, VP_TRANSLATE_NOOP("Settings", "论坛"));
    return refused;
}

} // namespace vp
