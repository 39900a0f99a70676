// The product profile read from Game.ini at start-up: the display name, the page the update
// dialog shows and the forum button. One per process, filled on the user-interface thread
// before any window exists and only read afterwards.
#pragma once

#include <string>
#include <string_view>

namespace vp {

struct GameProfile {
    std::string alias;             // [main] alias: the display name in titles and top bands
    std::string launcherUrl;       // [launcher] url: the update dialog's page, none when empty
    std::string tiebaTitle;        // [tieba] title: the forum button's caption
    std::string tiebaButtonBitmap; // [tieba] buttonbitmap: the forum button's picture file
    std::string tiebaUrl;          // [tieba] url: the page the forum button opens
};

// Fills the profile from the file: a key without a value gives the empty text, a missing section
// leaves its fields as they were. Returns false, filling nothing, when the file cannot be read.
bool LoadGameProfile(GameProfile& profile, const std::string& path);
// The same over the file's text already in memory.
void LoadGameProfileText(GameProfile& profile, std::string_view text);
// LoadGameProfile of MakeAppPath("Game.ini").
bool LoadGameProfile(GameProfile& profile);

} // namespace vp
