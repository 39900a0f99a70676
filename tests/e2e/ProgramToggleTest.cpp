// `vorplex --toggle`, the command a user binds to a key in the desktop's own keyboard settings:
// the real program on a private X display, toggled by later starts of itself.
#include "tests/e2e/GifPlayback.h"
#include "tests/e2e/ProgramFixture.h"
#include "tests/e2e/XSession.h"

#include <gtest/gtest.h>

namespace vp::e2e {
namespace {

// The whole screen less the frame's 4-pixel ring, 1912 x 1072, fitted into 480 x 320.
constexpr int kGifWidth = 480;
constexpr int kGifHeight = 269;

std::string settingsWithLength(int seconds) {
    return "[main]\nfps=8\ntime=" + std::to_string(seconds) +
           "\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\nsign=e2e\n"
           "[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9";
}

class ProgramToggleTest : public ProgramFixture {
protected:
    bool panelShown() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect == kPanel)
                return true;
        return false;
    }
    // A later start with --toggle, which hands the toggle over and ends.
    void toggle() {
        Process toggler = program.start({}, {"--toggle"});
        ASSERT_EQ(toggler.wait(), 0);
        EXPECT_TRUE(process.running());
    }
    void expectWholeScreenGif(const std::filesystem::path& gif) {
        ASSERT_FALSE(gif.empty()) << "no finished GIF";
        const auto size = GifSize(gif);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->first, kGifWidth);
        EXPECT_NEAR(size->second, kGifHeight, 1);
    }
};

TEST_F(ProgramToggleTest, ASecondStartWithToggleStartsARecordingAndAThirdStopsIt) {
    // A length that cannot run out during the test: only the second toggle ends the recording.
    constexpr int kLengthSeconds = 30;
    writeSettings(settingsWithLength(kLengthSeconds));
    process = program.start();
    ASSERT_TRUE(WaitFor([&] { return panelShown() || !process.running(); }));
    ASSERT_TRUE(panelShown()) << "no panel appeared";

    toggle();
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); })) << "no recording started";
    toggle();
    ASSERT_TRUE(WaitFor([&] { return panelShown(); })) << "the panel did not come back";

    const std::filesystem::path gif = WaitForOneFinishedGif(data());
    expectWholeScreenGif(gif);
    // Stopped by the toggle, long before the length: a machine under load may drop frames, so
    // the length has a floor of one frame and a ceiling well below the whole length.
    const int64_t length = gifLengthMs(gif);
    EXPECT_GT(length, 0);
    EXPECT_LT(length, kLengthSeconds * 1000 * 2 / 3);
}

TEST_F(ProgramToggleTest, WithNoProgramRunningToggleStartsItAndRecords) {
    writeSettings(settingsWithLength(3));
    process = program.start({}, {"--toggle"});
    const std::filesystem::path gif = WaitForOneFinishedGif(data());
    expectWholeScreenGif(gif);
    EXPECT_TRUE(process.running()) << "the program ended after its recording";
    EXPECT_TRUE(WaitFor([&] { return panelShown(); }));
    EXPECT_TRUE(std::filesystem::is_empty(root.path() / "elsewhere"));
}

} // namespace
} // namespace vp::e2e
