// Which addresses the program hands to a web browser: the product profile's pages and whatever a
// page of the share window tries to open. Only absolute http and https addresses with a host
// qualify, so no profile entry or page can make a browser open a local file, run a script address
// or pass an option to the desktop's URL opener. Pure functions, any thread.
#pragma once

#include "settings/SettingsTexts.h"

#include <string>
#include <string_view>

namespace vp {

// True for "http://host..." and "https://host..." (scheme in any case) with a non-empty host and
// no space or control character anywhere.
bool IsWebAddress(std::string_view address);

struct GameProfile;

// Empties the profile's page addresses (launcherUrl, tiebaUrl) that are not web addresses and
// returns what was refused in words for the user (in Chinese, or as `word` puts them), or the
// empty text when nothing was.
std::string RefuseUnsafeAddresses(GameProfile& profile, Wording word = ChineseText);

} // namespace vp
