// Text of any content read as each of the program's INI files: the reader itself walked through
// every section and key, then the settings of "Vorplex.ini", the profile of "Game.ini" and the
// server address of "Config.ini".
#include "fuzz/FuzzCheck.h"
#include "settings/FrameSizeChoices.h"
#include "settings/GameProfile.h"
#include "settings/HotkeySpec.h"
#include "settings/RecorderSettings.h"
#include "settings/ServerBaseUrl.h"
#include "toolkit/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

// Runs one input through four readers in turn, each starting from the same raw text, so no result
// carries over from one to the next. Where a result is dropped, the call is there only to run on
// odd input; elsewhere a failed check aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    vp::IniFile ini;
    VP_FUZZ_CHECK(ini.loadText(text) == 1);
    for (const vp::IniFile::Section& section : ini.sections()) {
        ini.selectSection(section.name);
        VP_FUZZ_CHECK(ini.currentSection() != nullptr);
        for (const vp::IniFile::Line* line : section.lines) {
            // Checked first because tokens[0] is read below as the key.
            VP_FUZZ_CHECK(!line->tokens.empty() && line->tokens.size() <= vp::IniFile::kMaxTokens);
            const std::string value = ini.getString(line->tokens[0]);
            VP_FUZZ_CHECK(ini.hasValue(line->tokens[0]) == (value.empty() ? 0 : 1));
            VP_FUZZ_CHECK(value.find('^') == std::string::npos);
            ini.getInt(line->tokens[0]);
        }
    }
    // Comes after the loop, which holds references into the sections and their lines.
    ini.free();

    vp::RecorderSettings settings = vp::ZeroedSettings();
    vp::LoadSettingsText(text, settings);
    // These ranges must hold for every input, so even empty text has to end with fps from 1 to 12.
    VP_FUZZ_CHECK(settings.fps >= 1 && settings.fps <= 12);
    VP_FUZZ_CHECK(settings.fileMega >= 1 && settings.fileMega <= 3);
    // Both sides are bound together: 800 x 90 passes only if IsAutoFrameSize accepts that pair.
    VP_FUZZ_CHECK(vp::IsAutoFrameSize(settings.widthMax, settings.heightMax) ||
                  (settings.widthMax >= 100 && settings.widthMax <= 800 &&
                   settings.heightMax >= 100 && settings.heightMax <= 800));
    static constexpr int32_t kLengths[] = {3, 6, 9, 12, 15, 20, 30, 60};
    // Being between 3 and 60 is not enough: 10 fails.
    VP_FUZZ_CHECK(std::find(std::begin(kLengths), std::end(kLengths), settings.time) !=
                  std::end(kLengths));
    vp::KeyNameOf(settings.hotkey.key);

    vp::GameProfile profile;
    vp::LoadGameProfileText(profile, text);

    const std::string address = vp::ServerBaseUrlFromText(text);
    // A domain given without a scheme must come back with one in front, or as empty text.
    VP_FUZZ_CHECK(address.empty() || address.rfind("http://", 0) == 0 ||
                  address.rfind("https://", 0) == 0);
    return 0;
}
