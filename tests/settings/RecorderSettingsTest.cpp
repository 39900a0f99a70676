#include "settings/RecorderSettings.h"
#include "settings/FrameSizeChoices.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "toolkit/IniFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

bool operator==(const HotkeySpec& a, const HotkeySpec& b) {
    return a.ctrl == b.ctrl && a.shift == b.shift && a.alt == b.alt && a.key == b.key;
}

void expectSameSettings(const RecorderSettings& a, const RecorderSettings& b) {
    EXPECT_EQ(a.fps, b.fps);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.fileMega, b.fileMega);
    EXPECT_EQ(a.widthMax, b.widthMax);
    EXPECT_EQ(a.heightMax, b.heightMax);
    EXPECT_EQ(a.dither, b.dither);
    EXPECT_EQ(a.sign, b.sign);
    EXPECT_TRUE(a.hotkey == b.hotkey) << HotkeyText(a.hotkey) << " vs " << HotkeyText(b.hotkey);
    EXPECT_TRUE(a.pauseHotkey == b.pauseHotkey)
        << HotkeyText(a.pauseHotkey) << " vs " << HotkeyText(b.pauseHotkey);
    EXPECT_EQ(a.more.countdown, b.more.countdown);
    EXPECT_EQ(a.more.cursor, b.more.cursor);
    EXPECT_EQ(a.more.notify, b.more.notify);
    EXPECT_EQ(a.more.best, b.more.best);
    EXPECT_EQ(a.more.mega, b.more.mega);
    EXPECT_EQ(a.more.language, b.more.language);
}

// The file as every version before the pause hotkey and "[more]" wrote it.
constexpr char kOlderFile[] =
    "[main]\n"
    "//帧率，必须是1到12之间的整数\nfps=8\n"
    "//录像时倒计时时长，单位秒，必须是3、6、9、12、15、20、30其中之一\ntime=6\n"
    "//保存gif文件的体积，单位兆，必须是1、2、3其中之一\nfileMega=1\n"
    "//生成的动图最大宽度，最大800，越大保存速度越慢，动图文件越大\nwidthMax=640\n"
    "//生成的动图最大高度\nheightMax=320\n"
    "//是否使用色彩抖动，使用色彩抖动的动图看上去颜色更丰富，但是生成速度慢并且会有噪声感\n"
    "dither=0\n"
    "//标题水印\nsign=Quellmark\n"
    "[hotkey]\nctrl=1\nshift=1\nalt=0\nchar=F9";

// The same written back: the values as they were, the comments of "time", "widthMax" and
// "heightMax" naming every value the program stores there.
constexpr char kOlderFileWritten[] =
    "[main]\n"
    "//帧率，必须是1到12之间的整数\nfps=8\n"
    "//录像时倒计时时长，单位秒，必须是3、6、9、12、15、20、30、60其中之一\ntime=6\n"
    "//保存gif文件的体积，单位兆，必须是1、2、3其中之一\nfileMega=1\n"
    "//生成的动图最大宽度，100到800之间，1920表示自动，越大保存速度越慢，动图文件越大\n"
    "widthMax=640\n"
    "//生成的动图最大高度，100到800之间，1080表示自动\nheightMax=320\n"
    "//是否使用色彩抖动，使用色彩抖动的动图看上去颜色更丰富，但是生成速度慢并且会有噪声感\n"
    "dither=0\n"
    "//标题水印\nsign=Quellmark\n"
    "[hotkey]\nctrl=1\nshift=1\nalt=0\nchar=F9";

// The new sections with their defaults, as they follow the older ones.
constexpr char kNewSectionsByDefault[] =
    "\n[pause]\nctrl=0\nshift=1\nalt=0\nchar=F9\n"
    "[more]\n"
    "//开始录像前倒数的秒数，必须是0、3、5其中之一\ncountdown=0\n"
    "//是否录下鼠标指针\ncursor=0\n"
    "//动图生成时是否通知\nnotify=1\n"
    "//画质优先：同样的体积下画面更清晰\nbest=0\n"
    "//1、2、3以外的体积，单位兆，1到100之间，0表示使用fileMega\nmega=0\n"
    "//界面语言：auto跟随桌面，zh中文，en英文\nlanguage=auto";

TEST(SaveSettings, WritesTheFileTextByteForByte) {
    TempDir dir;
    RecorderSettings settings;
    settings.widthMax = 640.9; // truncated when written
    settings.hotkey = HotkeySpec{.ctrl = 1, .shift = 1, .key = 120};
    ASSERT_TRUE(SaveSettings("Vorplex.ini", settings));
    EXPECT_EQ(ReadFile("Vorplex.ini"), std::string(kOlderFileWritten) + kNewSectionsByDefault);
}

TEST(SaveSettings, KeyWithoutNameLeavesCharEmptyAndUnwritableFileFails) {
    TempDir dir;
    RecorderSettings settings;
    settings.hotkey = HotkeySpec{.alt = 1, .key = 0};
    ASSERT_TRUE(SaveSettings("Vorplex.ini", settings));
    EXPECT_NE(ReadFile("Vorplex.ini").find("\nctrl=0\nshift=0\nalt=1\nchar=\n[pause]\n"),
              std::string::npos);
    EXPECT_FALSE(SaveSettings("no-such-folder/Vorplex.ini", settings));
}

// The file is written at exit, the moment a full disk or a killed session strikes: the settings
// saved last time must survive whole, and the user is told once, not at every try.
TEST(SaveSettings, AFailedSaveKeepsTheLastFileWholeAndIsReportedOnce) {
    TempDir dir;
    std::vector<std::string> reports;
    SetSettingsFailureReport([&](const std::string& message) { reports.push_back(message); });
    RecorderSettings saved;
    saved.fps = 5;
    ASSERT_TRUE(SaveSettings("Vorplex.ini", saved));
    const std::string before = ReadFile("Vorplex.ini");
    ASSERT_EQ(::chmod("Vorplex.ini", 0640), 0);

    RecorderSettings changed = saved;
    changed.fps = 9;
    {
        const FileSizeLimit full(100); // the disk fills part-way through the file
        EXPECT_FALSE(SaveSettings("Vorplex.ini", changed));
        EXPECT_FALSE(SaveSettings("Vorplex.ini", changed));
    }
    EXPECT_EQ(ReadFile("Vorplex.ini"), before);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Vorplex.ini"), std::string::npos) << reports[0];
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Vorplex.ini"}); // nothing half-written beside it

    // With room again the new file replaces the old one whole and keeps its permissions.
    ASSERT_TRUE(SaveSettings("Vorplex.ini", changed));
    EXPECT_EQ(ReadFile("Vorplex.ini"), SettingsFileText(changed));
    struct stat info {};
    ASSERT_EQ(::stat("Vorplex.ini", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    SetSettingsFailureReport(nullptr);
}

// A settings file kept elsewhere and linked stays linked: its target gets the new text.
TEST(SaveSettings, ALinkedFileStaysALink) {
    TempDir dir;
    fs::create_directory("dotfiles");
    WriteFile("dotfiles/vorplex.ini", "old");
    fs::create_symlink("dotfiles/vorplex.ini", "Vorplex.ini");
    RecorderSettings settings;
    ASSERT_TRUE(SaveSettings("Vorplex.ini", settings));
    EXPECT_TRUE(fs::is_symlink("Vorplex.ini"));
    EXPECT_EQ(ReadFile("dotfiles/vorplex.ini"), SettingsFileText(settings));
}

TEST(Settings, EveryValidRecordSurvivesSaveAndLoad) {
    TempDir dir;
    const int32_t lengths[] = {3, 6, 9, 12, 15, 20, 30, 60};
    for (int32_t fps : {1, 7, 12})
        for (int32_t time : lengths)
            for (int32_t mega : {1, 2, 3}) {
                RecorderSettings saved;
                saved.fps = fps;
                saved.time = time;
                saved.fileMega = mega;
                saved.widthMax = 100 + fps * 50;
                saved.heightMax = 800 - time;
                saved.dither = mega == 2;
                saved.sign = "水印" + std::to_string(fps);
                saved.hotkey = HotkeySpec{.ctrl = uint8_t(fps == 1),
                                          .alt = uint8_t(mega == 3),
                                          .shift = uint8_t(time > 20),
                                          .key = KeyNameTable()[size_t(time) % 59].code};
                saved.pauseHotkey = HotkeySpec{.alt = uint8_t(fps == 7),
                                               .shift = uint8_t(mega == 1),
                                               .key = KeyNameTable()[size_t(fps)].code};
                saved.more = {.countdown = mega == 1   ? 0
                                           : mega == 2 ? 3
                                                       : 5,
                              .cursor = time<10, .notify = fps != 12, .best = time> 6};
                ASSERT_TRUE(SaveSettings("Vorplex.ini", saved));
                RecorderSettings loaded = ZeroedSettings();
                ASSERT_TRUE(LoadSettings("Vorplex.ini", loaded));
                expectSameSettings(loaded, saved);
            }
}

TEST(Settings, AWatermarkWithBlanksSurvivesSaveAndLoadWhole) {
    TempDir dir;
    struct Case {
        std::string sign, written, readBack;
    };
    for (const Case& c : {Case{"my game clip", "my^game^clip", "my game clip"},
                          Case{" 录像 2 ", "^录像^2^", " 录像 2 "},
                          // A tab reads back as a space; a line break cannot end the line early.
                          Case{"a\tb\nfps=1", "a^b^fps=1", "a b fps"}, Case{"", "", ""}}) {
        RecorderSettings saved;
        saved.sign = c.sign;
        ASSERT_TRUE(SaveSettings("Vorplex.ini", saved));
        EXPECT_NE(ReadFile("Vorplex.ini").find("\nsign=" + c.written + "\n[hotkey]"),
                  std::string::npos)
            << c.written;
        RecorderSettings loaded = ZeroedSettings();
        ASSERT_TRUE(LoadSettings("Vorplex.ini", loaded));
        EXPECT_EQ(loaded.sign, c.readBack);
        EXPECT_EQ(loaded.fps, saved.fps);
    }
}

TEST(LoadSettings, ReadsOddSpacingCapitalsAndCarets) {
    TempDir dir;
    WriteFile("Vorplex.ini", "fps=3\n" // before any section: ignored
                             "[MAIN]\n"
                             "FPS = 10 99\n"
                             "time 9\n"
                             "FILEMEGA=2\n"
                             "widthmax=640\n"
                             "HeightMax\t=\t400\n"
                             "dither=7\n"
                             "sign=录制^by^me\n"
                             "fps=11\n"        // a repeated key keeps the first value
                             "[main]\nfps=4\n" // a second main is ignored
                             "[HotKey]\nCTRL=1\nshift=0\nalt=2\nchar=f10\n");
    RecorderSettings settings = ZeroedSettings();
    ASSERT_TRUE(LoadSettings("Vorplex.ini", settings));
    RecorderSettings expected;
    expected.fps = 10;
    expected.time = 9;
    expected.fileMega = 2;
    expected.widthMax = 640;
    expected.heightMax = 400;
    expected.dither = true;
    expected.sign = "录制 by me";
    expected.hotkey = HotkeySpec{.ctrl = 1, .alt = 1, .shift = 0, .key = 121};
    expectSameSettings(settings, expected);
}

struct ValidationCase {
    const char* text;
    RecorderSettings expected;
};

RecorderSettings with(int32_t fps, int32_t time, int32_t mega, double width, double height,
                      std::string sign = "s") {
    RecorderSettings settings = ZeroedSettings();
    settings.fps = fps;
    settings.time = time;
    settings.fileMega = mega;
    settings.widthMax = width;
    settings.heightMax = height;
    settings.sign = std::move(sign);
    return settings;
}

void PrintTo(const ValidationCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class SettingsValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(SettingsValidation, ForcesNumbersIntoTheirAllowedSets) {
    TempDir dir;
    WriteFile("Vorplex.ini", GetParam().text);
    RecorderSettings settings = ZeroedSettings();
    ASSERT_TRUE(LoadSettings("Vorplex.ini", settings));
    expectSameSettings(settings, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsValidation,
    ::testing::Values(
        ValidationCase{"[main]\nfps=0\ntime=45\nfileMega=4\nwidthMax=2000\nheightMax=50\nsign=s",
                       with(12, 12, 3, 800, 100)},
        ValidationCase{"[main]\nfps=13\ntime=60\nfileMega=0\nwidthMax=99\nheightMax=801\nsign=s",
                       with(12, 60, 3, 100, 800)},
        ValidationCase{"[main]\nfps=1\ntime=3\nfileMega=1\nwidthMax=100\nheightMax=800\nsign=s",
                       with(1, 3, 1, 100, 800)},
        // Missing or non-numeric values read as 0 and the watermark as empty.
        ValidationCase{"[main]\nfps=abc\ntime\n", with(12, 12, 3, 100, 100, "")},
        ValidationCase{"[hotkey]\nchar=F9\n",
                       [] {
                           RecorderSettings s = with(12, 12, 3, 100, 100, "");
                           s.hotkey.key = 120;
                           return s;
                       }()}),
    [](const auto& info) { return "file" + std::to_string(info.index); });

TEST(LoadSettings, WithoutHotkeySectionTheCallersHotkeyStays) {
    TempDir dir;
    WriteFile("Vorplex.ini", "[main]\nfps=8\n");
    RecorderSettings zeroed = ZeroedSettings();
    ASSERT_TRUE(LoadSettings("Vorplex.ini", zeroed));
    EXPECT_FALSE(zeroed.hotkey.isSet()); // what the toolbar loads into: F9 is gone

    RecorderSettings defaults;
    ASSERT_TRUE(LoadSettings("Vorplex.ini", defaults));
    EXPECT_EQ(defaults.hotkey.key, kKeyF9);
}

TEST(LoadSettings, ALetterAloneFromAnOlderFileStillLoads) {
    // Only the picker refuses a key that types without Ctrl or Alt; files keep working.
    TempDir dir;
    WriteFile("Vorplex.ini", "[main]\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=S\n");
    RecorderSettings settings = ZeroedSettings();
    ASSERT_TRUE(LoadSettings("Vorplex.ini", settings));
    EXPECT_EQ(HotkeyText(settings.hotkey), "S");
}

// Each choice of the size row is written as its two limits and read back as the same choice, the
// automatic one included; files of older versions keep their limits, and only the exact automatic
// pair escapes the 800 clamp.
TEST(Settings, TheFrameSizeChoicesSurviveSaveAndLoadAndOlderFilesKeepTheirLimits) {
    TempDir dir;
    for (size_t i = 0; i < kFrameSizeChoices.size(); ++i) {
        const FrameSizeChoice& choice = kFrameSizeChoices[i];
        RecorderSettings saved;
        saved.widthMax = choice.widthMax;
        saved.heightMax = choice.heightMax;
        ASSERT_TRUE(SaveSettings("Vorplex.ini", saved));
        EXPECT_NE(ReadFile("Vorplex.ini")
                      .find("\nwidthMax=" + std::to_string(choice.widthMax) +
                            "\n//生成的动图最大高度，100到800之间，1080表示自动\nheightMax=" +
                            std::to_string(choice.heightMax) + "\n"),
                  std::string::npos)
            << choice.label;
        RecorderSettings loaded = ZeroedSettings();
        ASSERT_TRUE(LoadSettings("Vorplex.ini", loaded));
        expectSameSettings(loaded, saved);
        EXPECT_EQ(FrameSizeChoiceOf(loaded.widthMax, loaded.heightMax), int(i)) << choice.label;
    }

    struct OlderFile {
        const char* limits;
        double width, height;
        int choice; // -1: no button of the row stands for these limits
    };
    for (const OlderFile& c : {OlderFile{"widthMax=480\nheightMax=320", 480, 320, 1},
                               OlderFile{"widthMax=500\nheightMax=400", 500, 400, -1},
                               OlderFile{"widthMax=1920\nheightMax=800", 800, 800, -1},
                               OlderFile{"widthMax=2000\nheightMax=1080", 800, 800, -1},
                               OlderFile{"widthMax=1920\nheightMax=1080", 1920, 1080, 4},
                               OlderFile{"fps=8", 100, 100, -1}}) {
        WriteFile("Vorplex.ini", std::string("[main]\n") + c.limits + "\n");
        RecorderSettings loaded = ZeroedSettings();
        ASSERT_TRUE(LoadSettings("Vorplex.ini", loaded));
        EXPECT_EQ(loaded.widthMax, c.width) << c.limits;
        EXPECT_EQ(loaded.heightMax, c.height) << c.limits;
        EXPECT_EQ(FrameSizeChoiceOf(loaded.widthMax, loaded.heightMax), c.choice) << c.limits;
    }
    // The default is the 480 choice, as before the row was shown.
    EXPECT_EQ(FrameSizeChoiceOf(RecorderSettings{}.widthMax, RecorderSettings{}.heightMax), 1);
}

// The pause hotkey and "[more]" live in sections of their own: a file without them (every older
// one) gets the defaults, a section with only some keys keeps the defaults of the rest, and values
// outside the allowed sets are put back.
TEST(LoadSettings, ThePauseAndMoreSectionsWithAndWithoutTheirKeys) {
    struct Case {
        const char* text;
        HotkeySpec pause;
        MoreSettings more;
    };
    const HotkeySpec shiftF9{.shift = 1, .key = kKeyF9};
    const Case cases[] = {
        {"[main]\nfps=8\n[hotkey]\nchar=F9\n", shiftF9, {}},
        {"[main]\n[pause]\nctrl=1\nshift=0\nalt=1\nchar=P\n"
         "[more]\ncountdown=5\ncursor=1\nnotify=0\nbest=1\n",
         {.ctrl = 1, .alt = 1, .key = 'P'},
         {.countdown = 5, .cursor = true, .notify = false, .best = true}},
        // An empty pause section: no pause hotkey, as with "[hotkey]".
        {"[main]\n[pause]\n[more]\ncountdown=3\n", {}, {.countdown = 3}},
        {"[more]\ncursor=1\n", shiftF9, {.cursor = true}},
        {"[more]\nbest=1\n", shiftF9, {.best = true}},
        {"[MORE]\nCountdown=4\nnotify=0\n", shiftF9, {.notify = false}},
        {"[more]\nmega=10\nlanguage=en\n", shiftF9, {.mega = 10, .language = "en"}},
        // A target of the three is kept in "fileMega" alone; one out of range is none.
        {"[more]\nmega=2\nlanguage=fr\n", shiftF9, {}},
        {"[more]\nmega=101\nlanguage=zh\n", shiftF9, {.language = "zh"}},
        {"[more]\ncountdown=-3\n[pause]\nshift=1\nchar=Enter\n", {.shift = 1}, {.countdown = 0}},
        // The keys in another section are not taken for them.
        {"[main]\ncountdown=5\ncursor=1\nnotify=0\n[hotkey]\nchar=F10\n", shiftF9, {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteFile("Vorplex.ini", c.text);
        RecorderSettings loaded = ZeroedSettings();
        ASSERT_TRUE(LoadSettings("Vorplex.ini", loaded));
        EXPECT_TRUE(loaded.pauseHotkey == c.pause) << c.text << HotkeyText(loaded.pauseHotkey);
        EXPECT_EQ(loaded.more.countdown, c.more.countdown) << c.text;
        EXPECT_EQ(loaded.more.cursor, c.more.cursor) << c.text;
        EXPECT_EQ(loaded.more.notify, c.more.notify) << c.text;
        EXPECT_EQ(loaded.more.best, c.more.best) << c.text;
        EXPECT_EQ(loaded.more.mega, c.more.mega) << c.text;
        EXPECT_EQ(loaded.more.language, c.more.language) << c.text;
    }
}

// An older file read and written back keeps every value and line; only the new sections follow
// it. And a
// reader that knows only the older keys finds them as before in the new file: the new sections
// come after "[hotkey]" and reuse none of its lines.
TEST(Settings, AnOlderFileReadAndWrittenBackGainsOnlyTheNewSections) {
    TempDir dir;
    WriteFile("Vorplex.ini", kOlderFile);
    RecorderSettings loaded = ZeroedSettings();
    ASSERT_TRUE(LoadSettings("Vorplex.ini", loaded));
    ASSERT_TRUE(SaveSettings("Vorplex.ini", loaded));
    const std::string written = ReadFile("Vorplex.ini");
    EXPECT_EQ(written, std::string(kOlderFileWritten) + kNewSectionsByDefault);

    IniFile older;
    older.loadText(written);
    older.selectSection("hotkey");
    EXPECT_EQ(older.getString("char"), "F9");
    EXPECT_EQ(older.getInt("shift"), 1);
    EXPECT_EQ(older.getInt("ctrl"), 1);
    older.selectSection("main");
    EXPECT_EQ(older.getInt("widthMax"), 640);
}

// The targets beyond the three: "mega" holds them and "fileMega" the nearest an older reader
// knows, and the target read back is the one chosen.
TEST(Settings, EveryTargetFromOneToAHundredMegabytesSurvivesSaveAndLoad) {
    struct Case {
        int32_t chosen, fileMega, mega;
    };
    const Case cases[] = {{1, 1, 0},   {2, 2, 0},     {3, 3, 0}, {4, 3, 4},
                          {10, 3, 10}, {100, 3, 100}, {0, 1, 0}, {250, 3, 100}};
    TempDir dir;
    for (const Case& c : cases) {
        RecorderSettings saved;
        SetTargetMegabytes(saved, c.chosen);
        EXPECT_EQ(saved.fileMega, c.fileMega) << c.chosen;
        EXPECT_EQ(saved.more.mega, c.mega) << c.chosen;
        ASSERT_TRUE(SaveSettings("Vorplex.ini", saved));
        RecorderSettings loaded = ZeroedSettings();
        ASSERT_TRUE(LoadSettings("Vorplex.ini", loaded));
        EXPECT_EQ(TargetMegabytes(loaded), std::clamp(c.chosen, 1, 100));
        IniFile older;
        older.loadText(ReadFile("Vorplex.ini"));
        older.selectSection("main");
        EXPECT_EQ(older.getInt("fileMega"), c.fileMega) << c.chosen;
    }
}

TEST(LoadSettings, UnknownKeyNameGivesNoKeyAndMissingFileLeavesTheRecord) {
    TempDir dir;
    WriteFile("Vorplex.ini", "[main]\n[hotkey]\nctrl=1\nchar=Enter\n");
    RecorderSettings settings = ZeroedSettings();
    ASSERT_TRUE(LoadSettings("Vorplex.ini", settings));
    EXPECT_EQ(settings.hotkey.key, 0);
    EXPECT_EQ(HotkeyText(settings.hotkey), "CTRL");

    RecorderSettings untouched;
    untouched.fps = 99;
    EXPECT_FALSE(LoadSettings("missing.ini", untouched));
    EXPECT_EQ(untouched.fps, 99);
}

} // namespace
} // namespace vp
