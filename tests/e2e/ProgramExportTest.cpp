// A work exported as MP4 end to end: its tile's menu opens the export window, 导出 asks where to
// save in the save dialog, a path is typed there, and the file that lands there is an H.264 video
// that ffprobe reads: every frame of the work, at its picture size, below the size target.
#include "tests/e2e/ProgramFixture.h"

#include "gifmaking/GifWriter.h"
#include "library/ui/CExportDlg.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <sstream>

namespace vp::e2e {
namespace {

namespace fs = std::filesystem;

// The middle of the library's top tile (see the works test).
constexpr int kTopTileX = kScreenWidth - 250 + 2 + 100;
constexpr int kTopTileY = 100 + 60 + 31 + 2 + 60;

constexpr int kFrames = 24;
constexpr char kWork[] = "2026.03.04.05.06.08";

// A work of 24 frames of 160 x 96, each a flat colour of its own, 0.1 s apiece.
bool writeWork(const fs::path& path) {
    GifImages gif;
    gif.width = 160;
    gif.height = 96;
    for (int f = 0; f < kFrames; ++f) {
        gif.palette[f][0] = uint8_t(f * 10); // blue, green, red
        gif.palette[f][1] = uint8_t(255 - f * 10);
        gif.palette[f][2] = uint8_t(f % 2 * 200);
        GifImage image;
        image.delayCs = 10;
        image.indexes.assign(size_t(gif.width) * size_t(gif.height), uint8_t(f));
        gif.images.push_back(std::move(image));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = WriteGif(gif, file, nullptr, nullptr, 1);
    return std::fclose(file) == 0 && written;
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

class ExportTest : public ProgramFixture {
protected:
    ~ExportTest() override {
        if (process.running()) {
            process.signal(SIGKILL);
            process.wait();
        }
    }
    std::optional<WindowState> shown(const std::function<bool(const WindowState&)>& wanted) {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.viewable && wanted(w))
                return w;
        return std::nullopt;
    }
};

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
    const std::string tile = std::to_string(kTopTileX) + " " + std::to_string(kTopTileY);
    ASSERT_TRUE(x.xdotool("mousemove " + tile + " click 3"));
    ASSERT_TRUE(WaitFor([&] {
        return shown([](const WindowState& w) {
                   return w.rect != kPanel && w.rect.left >= kTopTileX - 2 &&
                          w.rect.left <= kTopTileX && w.rect.top >= kTopTileY - 2 &&
                          w.rect.top <= kTopTileY;
               })
            .has_value();
    })) << "no menu";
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
