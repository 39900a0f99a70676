// A work exported as MP4 end to end: its tile's menu opens the export window, 导出 asks where to
// save in the save dialog, a path is typed there, and the file that lands there is an H.264 video
// that ffprobe reads: every frame of the work, at its picture size, below the size target.
#include "tests/e2e/TileProgram.h"

#include "library/ui/CExportDlg.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>

namespace vp::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 24;
constexpr char kWork[] = "2026.03.04.05.06.08";

// A work of 24 frames of 160 x 96, each a flat colour of its own, 0.1 s apiece.
bool writeWork(const fs::path& path) {
    return WriteFlatFramesGif(path, 160, 96, kFrames, [](int f) {
        return uint32_t(f % 2 * 200) << 16 | uint32_t(255 - f * 10) << 8 | uint32_t(f * 10);
    });
}

// ffprobe's "key=value" lines about the first video stream, every frame decoded and counted.
std::map<std::string, std::string> probe(const fs::path& file) {
    const std::string command = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                "stream=codec_name,pix_fmt,width,height,nb_read_frames "
                                "-show_entries format=format_name -of default=nw=1 '" +
                                file.string() + "'";
    std::map<std::string, std::string> values;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return values;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (const size_t equals = text.find('='); equals != std::string::npos)
            values[text.substr(0, equals)] = text.substr(equals + 1);
    }
    if (pclose(pipe) != 0)
        values.clear();
    return values;
}

class ExportTest : public TileProgramFixture {};

TEST_F(ExportTest, AWorkExportedAsMp4ThroughItsMenuLandsWhereTheSaveDialogSays) {
    writeSettings("[main]\nfps=8\ntime=6\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\n"
                  "sign=e2e\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9");
    fs::create_directories(data() / "gif");
    ASSERT_TRUE(writeWork(data() / "gif" / (std::string(kWork) + ".gif")));
    const fs::path target = root.path() / "exports" / "clip for the chat.mp4";
    fs::create_directories(target.parent_path());

    process = program.start();
    ASSERT_TRUE(WaitFor([&] {
        return shown([](const WindowState& w) { return w.rect == kPanel; }).has_value() ||
               !process.running();
    }));
    ASSERT_TRUE(process.running()) << "the program ended at start";

    // 导出为… is the fifth item of the tile's menu.
    ASSERT_NO_FATAL_FAILURE(openTopTileMenu());
    ASSERT_TRUE(x.xdotool("key Down Down Down Down Down Return"));
    std::optional<WindowState> window;
    ASSERT_TRUE(WaitFor([&] {
        window = shown([](const WindowState& w) {
            return w.title == "导出为 - " + std::string(kWork) &&
                   w.rect.width() == CExportDlg::kClientWidth;
        });
        return window.has_value();
    })) << "no export window";

    // MP4 at the work's 1M is chosen already: 导出.
    ASSERT_TRUE(x.xdotool(
        "mousemove " +
        std::to_string(window->rect.left + CExportDlg::kExportLeft + CExportDlg::kButtonWidth / 2) +
        " " +
        std::to_string(window->rect.top + CExportDlg::kExportTop + CExportDlg::kButtonHeight / 2) +
        " click 1"));
    std::optional<WindowState> dialog;
    ASSERT_TRUE(WaitFor([&] {
        dialog = shown([](const WindowState& w) { return w.title == "导出为"; });
        return dialog.has_value() && x.activeWindow() == dialog->id;
    })) << "no save dialog";
    // The name field has the keyboard: the path typed over the proposed name, then Enter.
    ASSERT_TRUE(x.xdotool("key ctrl+a"));
    ASSERT_TRUE(x.xdotool("type --delay 20 '" + target.string() + "'"));
    ASSERT_TRUE(x.xdotool("key Return"));

    ASSERT_TRUE(WaitFor([&] { return fs::exists(target); })) << "nothing landed at " << target;
    EXPECT_LT(fs::file_size(target), uintmax_t{1} << 20);
    const std::map<std::string, std::string> stream = probe(target);
    ASSERT_FALSE(stream.empty()) << "ffprobe cannot read " << target;
    EXPECT_EQ(stream.at("codec_name"), "h264");
    EXPECT_EQ(stream.at("pix_fmt"), "yuv420p");
    EXPECT_EQ(stream.at("width"), "160");
    EXPECT_EQ(stream.at("height"), "96");
    EXPECT_EQ(stream.at("nb_read_frames"), std::to_string(kFrames));
    EXPECT_NE(stream.at("format_name").find("mp4"), std::string::npos);
    // Nothing written aside stays beside it.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{target.filename().string()});

    process.signal(SIGTERM);
    EXPECT_EQ(process.wait(), std::optional<int>(0));
}

} // namespace
} // namespace vp::e2e
