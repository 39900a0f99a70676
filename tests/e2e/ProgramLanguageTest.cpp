// The program's language end to end: started under a desktop's locale (en_US.UTF-8 need not be
// generated on the machine: the variable's name decides) and with the settings' choice, its
// settings dialog opened from the panel is titled in that language.
#include "tests/e2e/XSession.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace vp::e2e {
namespace {

using testing::TempDir;
using testing::WriteFile;

struct LanguageCase {
    const char* name;
    const char* lang;    // LANG for the program
    const char* setting; // [more] language
    const char* title;   // the settings dialog's title
};

void PrintTo(const LanguageCase& value, std::ostream* out) {
    *out << value.name;
}

class ProgramLanguageTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    ProgramLanguageTest() : program(root.path() / "home", root.path() / "elsewhere") {
        std::filesystem::create_directories(root.path() / "elsewhere");
        std::filesystem::create_directories(program.dataDirectory());
        WriteFile((program.dataDirectory() / "Vorplex.ini").string(),
                  std::string("[main]\nfps=4\ntime=2\nfileMega=1\nwidthMax=480\nheightMax=320\n"
                              "dither=0\nsign=\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9\n"
                              "[more]\nlanguage=") +
                      GetParam().setting + "\n");
    }

    // The program's viewable top-level window of that title.
    std::optional<WindowState> shownWindow(const std::string& title) {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.viewable && w.title == title)
                return w;
        return std::nullopt;
    }

    TempDir root;
    XSession x;
    Vorplex program;
    Process process;
};

TEST_P(ProgramLanguageTest, TheSettingsDialogIsTitledInTheProgramsLanguage) {
    process = program.start({}, {}, {{"LANG", GetParam().lang}});
    std::optional<WindowState> panel;
    ASSERT_TRUE(WaitFor([&] {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() == kPanel.width())
                panel = w;
        return panel.has_value() || !process.running();
    }));
    ASSERT_TRUE(process.running()) << "the program ended at start: " << *process.wait();

    // The panel's settings button, at its top right; clicked again until the dialog shows (a
    // click the window manager took for focusing the panel opens nothing).
    const std::string button =
        std::to_string(panel->rect.left + 176) + " " + std::to_string(panel->rect.top + 12);
    std::optional<WindowState> dialog;
    const auto shown = [&] { return (dialog = shownWindow(GetParam().title)).has_value(); };
    for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
        ASSERT_TRUE(x.xdotool("mousemove " + button + " click 1"));
        WaitFor(shown, std::chrono::seconds(5));
    }
    ASSERT_TRUE(dialog.has_value()) << "no window titled " << GetParam().title;
    EXPECT_FALSE(shownWindow(std::string(GetParam().title) == "设置" ? "Settings" : "设置"));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ProgramLanguageTest,
    ::testing::Values(LanguageCase{"EnglishDesktop", "en_US.UTF-8", "auto", "Settings"},
                      LanguageCase{"EnglishDesktopChineseChosen", "en_US.UTF-8", "zh", "设置"},
                      LanguageCase{"CLocaleEnglishChosen", "C.UTF-8", "en", "Settings"},
                      LanguageCase{"ChineseDesktop", "zh_CN.UTF-8", "auto", "设置"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp::e2e
