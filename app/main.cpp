// Vorplex start-up. The windows arrive with the platform layer; until then the program prepares
// its working folders, reads its thumbnail database and settings, and reports what it found.
#include "app/AppPaths.h"
#include "app/RecorderSettings.h"
#include "gifmaking/ThumbnailIndex.h"

#include <cstdio>

int main() {
    using namespace vp;
    InitStartupDirectory();
    CreateWorkingFolders();

    ThumbnailIndex thumbnails;
    LoadThumbnails(thumbnails);

    RecorderSettings settings;
    RecorderSettings loaded = ZeroedSettings();
    if (LoadSettings(kSettingsFileName, loaded))
        settings = loaded;

    std::printf("Vorplex %s: working in %s, %zu works in the thumbnail database, "
                "%d fps for %d s, target %d MB, hotkey %s\n",
                "0.1", StartupDirectory().c_str(), thumbnails.entries.size(), settings.fps,
                settings.time, settings.fileMega, HotkeyText(settings.hotkey).c_str());
    return SaveSettings(kSettingsFileName, settings) ? 0 : 1;
}
