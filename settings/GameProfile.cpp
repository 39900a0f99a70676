/*
 * Fills the profile from an INI file or from text through one shared reader, so both sources
 * follow the same rules.
 */
#include "settings/GameProfile.h"

#include "settings/AppPaths.h"
#include "toolkit/IniFile.h"

namespace vp {

namespace {
void readProfile(IniFile& file, GameProfile& profile) {
    // Must stay ahead of the hasSection calls, which move the selection away from "main".
    profile.alias = file.getString("alias"); // load selects "main"
    // Besides testing, this leaves the section selected, and the getString calls after it read
    // from there.
    auto hasSection = [&file](const char* name) {
        file.selectSection(name);
        return file.currentSection() != nullptr;
    };
    if (hasSection("launcher"))
        profile.launcherUrl = file.getString("url");
    if (hasSection("tieba")) {
        profile.tiebaUrl = file.getString("url");
        profile.tiebaButtonBitmap = file.getString("buttonbitmap");
        profile.tiebaTitle = file.getString("title");
    }
}
} // namespace

bool LoadGameProfile(GameProfile& profile, const std::string& path) {
    IniFile file;
    if (file.load(path) == 0)
        return false;
    readProfile(file, profile);
    return true;
}

void LoadGameProfileText(GameProfile& profile, std::string_view text) {
    IniFile file;
    file.loadText(text);
    readProfile(file, profile);
}

bool LoadGameProfile(GameProfile& profile) {
    return LoadGameProfile(profile, MakeAppPath("Game.ini"));
}

} // namespace vp
