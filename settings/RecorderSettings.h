// The recording settings and their file "Vorplex.ini": defaults, the allowed values enforced on
// load, and the exact text written at exit. One live instance, owned by the recording toolbar and
// used on the user-interface thread.
#pragma once

#include "settings/HotkeySpec.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vp {

inline constexpr char kSettingsFileName[] = "Vorplex.ini";

// The choices of the file's "[more]" section, which older files lack: there, the defaults.
struct MoreSettings {
    int32_t countdown = 0; // seconds between the start and the first frame: 0, 3 or 5
    bool cursor = false;   // the mouse pointer drawn into each frame
    bool notify = true;    // a desktop notice when a GIF is ready while the panel is hidden
    bool best = false; // 画质优先: the careful GIF (cropped frames, lossy LZW, a filling size loop)
    // A size target beyond the three of "fileMega" (其他…): 1 to 100 MB, 0 when none was chosen.
    // "fileMega" then holds the nearest of its own three, so an older reader still finds one.
    int32_t mega = 0;
    std::string language = "auto"; // the windows' language: "auto" (the desktop's), "zh" or "en"
};

struct RecorderSettings {
    int32_t fps = 8;       // frames per second, 1 to 12
    int32_t time = 6;      // recording length in seconds: 3, 6, 9, 12, 15, 20, 30 or 60
    int32_t fileMega = 1;  // target GIF size in megabytes: 1, 2 or 3
    double widthMax = 480; // largest frame, 100 … 800 each, or 1920 x 1080 for "自动"
    double heightMax = 320;
    bool dither = false;
    std::string sign = "Quellmark"; // watermark stamped on every frame
    HotkeySpec hotkey{.key = kKeyF9};
    HotkeySpec pauseHotkey{.shift = 1, .key = kKeyF9}; // pauses and resumes a recording
    MoreSettings more;
};

// A record with every number of "[main]" zero, every flag off, no text and no hotkey: what the
// toolbar loads into, so that a file without a hotkey section means "no hotkey". The pause hotkey
// and "[more]" keep their defaults: a file written before they existed gets those.
RecorderSettings ZeroedSettings();

inline constexpr int32_t kMostMegabytes = 100;
// The size target in megabytes a GIF, a trim or an export must stay below: "mega" when chosen,
// else "fileMega".
int32_t TargetMegabytes(const RecorderSettings& settings);
// Chooses a target of 1 to kMostMegabytes: one of the three in "fileMega" alone, any other in
// "mega" with "fileMega" at the nearest of its own.
void SetTargetMegabytes(RecorderSettings& settings, int32_t megabytes);

// False when the file cannot be opened (settings untouched); otherwise reads, validates, true.
bool LoadSettings(const std::string& path, RecorderSettings& settings);
// The same over the file's text already in memory.
void LoadSettingsText(std::string_view text, RecorderSettings& settings);
// The exact text of the settings file.
std::string SettingsFileText(const RecorderSettings& settings);
// Writes the whole file through a new file renamed over the old one, so the file on disk is
// always one whole save. False when that fails (the old file is then as it was); the first
// failure of the process is reported (see SetSettingsFailureReport), later ones are not.
bool SaveSettings(const std::string& path, const RecorderSettings& settings);
// Where the failure to save is told: standard error unless replaced (null puts it back);
// replacing it lets the next failure be reported again. Any thread.
using SettingsFailureReport = std::function<void(const std::string& message)>;
void SetSettingsFailureReport(SettingsFailureReport report);
void ValidateSettings(RecorderSettings& settings);

} // namespace vp
