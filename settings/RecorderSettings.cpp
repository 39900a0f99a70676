/*
 * Reads the recorder settings from INI text, brings them into range and writes them out again.
 * LoadSettings and LoadSettingsText share readSettings, which ends in ValidateSettings, so the
 * numbers are in range whatever the file held. SettingsFileText lays the values out as a complete
 * file, and SaveSettings puts that in place of the old one. The target size is split over fileMega
 * and more.mega by SetTargetMegabytes and joined again by TargetMegabytes. A failed save is told
 * once through the report held here under a mutex.
 */
#include "settings/RecorderSettings.h"

#include "platform/ReplaceFile.h"
#include "settings/FrameSizeChoices.h"
#include "toolkit/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace vp {

// The pause hotkey and the "more" group keep their defaults. The zeros are no valid settings:
// ValidateSettings would turn an fps of 0 into 12.
RecorderSettings ZeroedSettings() {
    RecorderSettings settings;
    settings.fps = settings.time = settings.fileMega = 0;
    settings.widthMax = settings.heightMax = 0;
    settings.dither = false;
    settings.sign.clear();
    settings.hotkey = HotkeySpec{};
    return settings;
}

namespace {
// [hotkey] and [pause] share their keys; a file without the section keeps the hotkey given.
void readHotkeySection(IniFile& ini, const char* section, HotkeySpec& hotkey) {
    ini.selectSection(section);
    if (ini.currentSection() == nullptr)
        return;
    hotkey.ctrl = ini.getInt("ctrl") != 0;
    hotkey.shift = ini.getInt("shift") != 0;
    hotkey.alt = ini.getInt("alt") != 0;
    // An unknown key name gives code 0, which leaves a hotkey of modifiers alone, or one that is
    // not set.
    hotkey.key = KeyCodeOf(ini.getString("char"));
}

// The first values are taken without asking whether the key is there, unlike those of [more]; the
// validation at the end deals with whatever number comes back.
void readSettings(IniFile& ini, RecorderSettings& settings) {
    settings.fps = ini.getInt("fps");
    settings.time = ini.getInt("time");
    settings.fileMega = ini.getInt("filemega");
    settings.widthMax = ini.getInt("widthMax");
    settings.heightMax = ini.getInt("heightMax");
    settings.sign = ini.getString("sign");
    settings.dither = ini.getInt("dither") != 0;

    readHotkeySection(ini, "hotkey", settings.hotkey);
    readHotkeySection(ini, "pause", settings.pauseHotkey);
    ini.selectSection("more");
    if (ini.currentSection() != nullptr) {
        // A key the section lacks keeps its default; a hand-edited file may hold only some.
        if (ini.hasValue("countdown"))
            settings.more.countdown = ini.getInt("countdown");
        if (ini.hasValue("cursor"))
            settings.more.cursor = ini.getInt("cursor") != 0;
        if (ini.hasValue("notify"))
            settings.more.notify = ini.getInt("notify") != 0;
        if (ini.hasValue("best"))
            settings.more.best = ini.getInt("best") != 0;
        if (ini.hasValue("mega"))
            settings.more.mega = ini.getInt("mega");
        if (ini.hasValue("language"))
            settings.more.language = ini.getString("language");
    }
    // This has to come after [more] is read, because a valid "mega" there overrides the fileMega
    // read above.
    ValidateSettings(settings);
}
} // namespace

bool LoadSettings(const std::string& path, RecorderSettings& settings) {
    IniFile ini;
    // A file that cannot be loaded leaves the caller's settings untouched.
    if (!ini.load(path))
        return false;
    readSettings(ini, settings);
    return true;
}

void LoadSettingsText(std::string_view text, RecorderSettings& settings) {
    IniFile ini;
    ini.loadText(text);
    readSettings(ini, settings);
}

// A bad rate, length or size falls back to a fixed value, not the nearest one: an fps of 0 or of
// 20 becomes 12, and a time of 10 becomes 12. Only the frame limits are clamped.
void ValidateSettings(RecorderSettings& settings) {
    if (settings.fps < 1 || settings.fps > 12)
        settings.fps = 12;
    static constexpr int32_t kLengths[] = {3, 6, 9, 12, 15, 20, 30, 60};
    if (std::find(std::begin(kLengths), std::end(kLengths), settings.time) == std::end(kLengths))
        settings.time = 12;
    if (settings.fileMega < 1 || settings.fileMega > 3)
        settings.fileMega = 3;
    // The automatic pair must skip the clamp, which would make it 800 x 800. Both numbers have to
    // match: 1920 x 900 is not automatic and does become 800 x 800.
    if (!IsAutoFrameSize(settings.widthMax, settings.heightMax)) {
        settings.widthMax = std::clamp(settings.widthMax, kFixedSizeLeast, kFixedSizeMost);
        settings.heightMax = std::clamp(settings.heightMax, kFixedSizeLeast, kFixedSizeMost);
    }
    if (settings.more.countdown != 3 && settings.more.countdown != 5)
        settings.more.countdown = 0;
    // Zero means that fileMega alone holds the target. Any other valid value is split anew, so
    // mega=10 with fileMega=1 ends as 10 and 3, while mega=2 ends as mega 0 and fileMega 2.
    if (settings.more.mega < 1 || settings.more.mega > kMostMegabytes)
        settings.more.mega = 0;
    else
        SetTargetMegabytes(settings, settings.more.mega);
    if (settings.more.language != "zh" && settings.more.language != "en")
        settings.more.language = "auto";
}

int32_t TargetMegabytes(const RecorderSettings& settings) {
    return settings.more.mega != 0 ? settings.more.mega : settings.fileMega;
}

void SetTargetMegabytes(RecorderSettings& settings, int32_t megabytes) {
    megabytes = std::clamp(megabytes, int32_t{1}, kMostMegabytes);
    // A target of 2 is stored as fileMega 2 and mega 0, one of 10 as fileMega 3 and mega 10. Code
    // that looks at fileMega alone thus gets the nearest size that field may hold.
    settings.fileMega = std::min(megabytes, int32_t{3});
    settings.more.mega = megabytes > 3 ? megabytes : 0;
}

namespace {

// The reader splits a line at every blank and at "=", and reads "^" as a space. So the watermark
// goes out with "^" for each blank byte: it reads back whole (a tab or a line break as a space)
// and a line break can never end the line early.
std::string signForFile(const std::string& sign) {
    std::string text = sign;
    // The cast matters where char is signed: the bytes of Chinese text in UTF-8 would be negative
    // there, and the test would turn them into "^".
    for (char& c : text)
        if (static_cast<unsigned char>(c) <= 32)
            c = '^';
    return text;
}

} // namespace

std::string SettingsFileText(const RecorderSettings& settings) {
    const HotkeySpec& hotkey = settings.hotkey;
    const std::string sign = signForFile(settings.sign);
    const std::string key = KeyNameOf(hotkey.key);
    const HotkeySpec& pause = settings.pauseHotkey;
    const std::string pauseKey = KeyNameOf(pause.key);
    // The arguments must stay in the order of the format's conversions, and each number is made a
    // long to match %ld. Both hotkeys go out as ctrl, shift, alt.
    auto print = [&](char* out, size_t size) {
        // The comments are lines the reader keeps as keys without values; nothing asks for them.
        return std::snprintf(
            out, size,
            "[main]\n"
            "//帧率，必须是1到12之间的整数\nfps=%ld\n"
            "//录像时倒计时时长，单位秒，必须是3、6、9、12、15、20、30、60其中之一\ntime=%ld\n"
            "//保存gif文件的体积，单位兆，必须是1、2、3其中之一\nfileMega=%ld\n"
            "//生成的动图最大宽度，100到800之间，1920表示自动，越大保存速度越慢，动图文件越大\n"
            "widthMax=%ld\n"
            "//生成的动图最大高度，100到800之间，1080表示自动\nheightMax=%ld\n"
            "//是否使用色彩抖动，使用色彩抖动的动图看上去颜色更丰富，但是生成速度慢并且会有"
            "噪声感\ndither=%ld\n"
            "//标题水印\nsign=%s\n"
            "[hotkey]\n"
            "ctrl=%ld\nshift=%ld\nalt=%ld\n"
            "char=%s\n"
            // Sections added later go after the older ones, whose bytes stay as they were.
            "[pause]\n"
            "ctrl=%ld\nshift=%ld\nalt=%ld\n"
            "char=%s\n"
            "[more]\n"
            "//开始录像前倒数的秒数，必须是0、3、5其中之一\ncountdown=%ld\n"
            "//是否录下鼠标指针\ncursor=%ld\n"
            "//动图生成时是否通知\nnotify=%ld\n"
            "//画质优先：同样的体积下画面更清晰\nbest=%ld\n"
            "//1、2、3以外的体积，单位兆，1到100之间，0表示使用fileMega\nmega=%ld\n"
            "//界面语言：auto跟随桌面，zh中文，en英文\nlanguage=%s",
            long{settings.fps}, long{settings.time}, long{settings.fileMega},
            static_cast<long>(settings.widthMax), static_cast<long>(settings.heightMax),
            settings.dither ? 1L : 0L, sign.c_str(), hotkey.ctrl ? 1L : 0L, hotkey.shift ? 1L : 0L,
            hotkey.alt ? 1L : 0L, key.c_str(), pause.ctrl ? 1L : 0L, pause.shift ? 1L : 0L,
            pause.alt ? 1L : 0L, pauseKey.c_str(), long{settings.more.countdown},
            settings.more.cursor ? 1L : 0L, settings.more.notify ? 1L : 0L,
            settings.more.best ? 1L : 0L, long{settings.more.mega}, settings.more.language.c_str());
    };
    // Without a buffer snprintf only returns the length, which sizes the text exactly; a negative
    // result, its sign of an error, gives an empty text. The second call's + 1 lets the terminator
    // land on the string's own.
    std::string text(static_cast<size_t>(std::max(print(nullptr, 0), 0)), '\0');
    print(text.data(), text.size() + 1);
    return text;
}

namespace {

void reportToStandardError(const std::string& message) {
    std::fprintf(stderr, "vorplex: %s\n", message.c_str());
}

// Guards the report and its flag together, since settings may be saved from more than one thread.
std::mutex reportMutex;
SettingsFailureReport failureReport = &reportToStandardError;
bool failureReported = false;

} // namespace

void SetSettingsFailureReport(SettingsFailureReport report) {
    std::lock_guard lock(reportMutex);
    // An empty function brings back the report to standard error. Clearing the flag lets the new
    // report hear of the next failure even if the old one was already told.
    failureReport = report ? std::move(report) : &reportToStandardError;
    failureReported = false;
}

bool SaveSettings(const std::string& path, const RecorderSettings& settings) {
    // Written whole or not at all: a crash or a full disk keeps the settings saved last time.
    std::string failure =
        ReplaceFileContents(path, SettingsFileText(settings), ReplaceMode::FollowLink);
    if (failure.empty())
        return true;
    // The report is called with the lock held, so it must not set another report or save settings
    // itself: a second lock by the same thread is not allowed on this mutex.
    std::lock_guard lock(reportMutex);
    // Later failures only return false; a save that succeeds in between does not clear the flag.
    if (!failureReported) {
        failureReported = true;
        failureReport("the settings could not be saved to " + path + " (" + failure +
                      "); the settings saved before are kept");
    }
    return false;
}

} // namespace vp
