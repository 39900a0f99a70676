// Shows the share window with a GIF, or the update window with its launcher page, on the current
// X display, waits until the page is on the screen and saves a picture of the window. Used by
// scripts/web-screenshots.sh for the pictures in docs/.
//   vp_web_preview share OUT.png [GIF]
//   vp_web_preview update OUT.png
#include "gifmaking/GifWriter.h"
#include "settings/AppPaths.h"
#include "update/ui/CUpdateDlg.h"
#include "web/SharePage.h"
#include "web/ui/CHtmlCtrl.h"
#include "web/ui/CShareDlg.h"

#include "web/ui/WebEngine.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWebEngineView>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A small animation: a colour wheel with a light band moving across it.
bool writeSampleGif(const std::string& path) {
    constexpr int kW = 320, kH = 200, kFrames = 12;
    vp::GifImages gif;
    gif.width = kW;
    gif.height = kH;
    // Fills entries 0 to 254 with one turn of hue. The three channels are cosines a third of a
    // turn (2.094) apart and stay between 18 and 238, so the cast to a byte cannot overflow.
    for (int i = 0; i < 255; ++i) {
        double hue = i / 255.0 * 6.283;
        gif.palette[i][2] = static_cast<uint8_t>(128 + 110 * std::cos(hue));
        gif.palette[i][1] = static_cast<uint8_t>(128 + 110 * std::cos(hue - 2.094));
        gif.palette[i][0] = static_cast<uint8_t>(128 + 110 * std::cos(hue + 2.094));
    }
    for (int f = 0; f < kFrames; ++f) {
        vp::GifImage image;
        // GIF delays count in hundredths of a second, so twelve frames of 8 make a loop of just
        // under one second.
        image.delayCs = 8;
        image.indexes.resize(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                double angle = std::atan2(y - kH / 2.0, x - kW / 2.0) + f * 0.52;
                // Maps the angle to a palette entry: angle 0 in frame 0 gives 127. Later frames
                // add 0.52 each and can pass the end, which the remainder wraps: the same point in
                // frame 11 gives 358 and so 103. Twelve steps make nearly a full turn, so the loop
                // closes without a visible jump.
                int index = static_cast<int>((angle + 3.1416) / 6.2832 * 254) % 255;
                // The band is 11 pixels wide and moves by a twelfth of the width per frame, from x
                // = 0 in the first to x = 293 in the last.
                if (std::abs(x - f * kW / kFrames) < 6)
                    index = 254;
                // Rows are stored bottom up: the top row, y = 0, goes to row 199 of the array.
                image.indexes[(kH - 1 - y) * kW + x] = static_cast<uint8_t>(index);
            }
        gif.images.push_back(std::move(image));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && vp::WriteGif(gif, file, nullptr, nullptr, 1);
    // fclose stands before ok so that the file is closed even when writing the GIF failed.
    return file && std::fclose(file) == 0 && ok;
}

bool save(QWidget& window, const char* out) {
    QTest::qWait(1500); // let the animation and the engine's compositor settle for the picture
    // Grabs the window's area from the screen, frame included, so the picture shows what is really
    // displayed there, and the window must not be covered.
    QRect area = window.frameGeometry();
    QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                   area.width(), area.height());
    return picture.save(out);
}

// Asks the page whether its picture has loaded. The answer arrives through a callback, so qWaitFor
// keeps the event loop running until it comes, for at most ten seconds. A broken image also counts
// as complete, hence the test of naturalWidth.
bool imageShown(vp::CHtmlCtrl& browser) {
    bool done = false;
    bool shown = false;
    browser.runScript("(function(){var i=document.getElementById('onlyimg');"
                      "return !!i && i.complete && i.naturalWidth > 0;})()",
                      [&](const QVariant& value) {
                          shown = value.toBool();
                          done = true;
                      });
    return QTest::qWaitFor([&] { return done; }, 10000) && shown;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vp_web_preview share|update OUT.png [GIF]\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    vp::ChooseSoftwareRendering(); // as the program draws its pages
    QApplication application(argc, argv);
    vp::SoftwareRenderingChosen();
    const std::string mode = argv[1];
    // Made absolute now, like the GIF path below, because the working directory changes before
    // either is used.
    const std::string out = std::filesystem::absolute(argv[2]).string();
    std::string folder = QDir::tempPath().toStdString() + "/vorplex-web-preview";
    // Starts from an empty folder, so files of an earlier run cannot affect the picture.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/gif");
    std::filesystem::create_directories(folder + "/temp");
    std::string gif = argc > 3 ? std::filesystem::absolute(argv[3]).string() : "";
    std::filesystem::current_path(folder);
    vp::InitStartupDirectory();

    if (mode == "share") {
        if (gif.empty()) {
            gif = "gif/2026.12.15.14.05.09.gif";
            writeSampleGif(gif);
        }
        vp::CShareDlg dialog("Vorplex");
        dialog.ShareGif(gif);
        if (!QTest::qWaitFor([&] { return imageShown(*dialog.sharePage()->browser); }, 60000))
            return 1;
        return save(dialog, out.c_str()) ? 0 : 1;
    }
    if (mode == "update") {
        // The launcher page and an update folder with an empty list, both on this computer.
        std::filesystem::create_directories("server/static/update");
        // The temporary stream closes at the end of the statement, so the list is completely on
        // disk before the dialog asks for it; the page below is written the same way.
        std::ofstream("server/static/update/filelist.json") << "[]";
        std::ofstream("launcher.htm")
            << "<html><head><meta charset='utf-8'><title>Vorplex</title></head>"
               "<body style='margin:0;background:#1d1d1d;color:#ddd;font-family:sans-serif'>"
               "<div style='padding:18px 24px'><h2 style='color:#83c02e;margin:0 0 8px'>"
               "Vorplex 0.1</h2><p style='margin:4px 0'>录制屏幕区域，生成适合聊天和论坛的小动图。"
               "</p><p style='margin:4px 0'>按 F9 开始或结束录像。</p></div></body></html>";
        vp::GameProfile profile;
        profile.alias = "Vorplex";
        profile.launcherUrl = vp::FileUrl(folder + "/launcher.htm");
        // The callback passed last starts nothing and returns false.
        vp::CUpdateDlg dialog(
            vp::FileUrl(folder + "/server/static/update/"), folder + "/vorplex", profile,
            [](const std::string&, const std::vector<std::string>&) { return false; });
        dialog.create();
        dialog.show();
        bool ready = QTest::qWaitFor(
            [&] {
                // Waits for both the button text and the page, since either may be ready first.
                // The title must equal the one written into launcher.htm above, or the wait runs
                // out after 60 seconds.
                return dialog.useButton().text() == "立即使用" &&
                       dialog.browser()->title() == "Vorplex";
            },
            60000);
        return ready && save(dialog, out.c_str()) ? 0 : 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
