// Timings and memory of the share window on an X display, as a user meets them: from the click
// on a tile's 分享 until the GIF's first-frame colour is on the screen in the share window (read
// back from the X server, not from the widget), the first time (the browser engine starts then,
// unless it was started ahead) and every later time, with the steps in between; the copy of a
// 3 MB GIF to the clipboard; the memory of the process (and of the engine's helper processes).
// Prints one table; run it on a display of its own:
//   build/bench/vp_bench_share [--warm]   (with $DISPLAY set; scripts/lib/display.sh can start
//   Xvfb). --warm starts the engine ahead as the program does once a recording has ended.
#include "gifmaking/GifWriter.h"
#include "gifmaking/ThumbnailIndex.h"
#include "library/ui/CMovieLibraryDlg.h"
#include "library/ui/CMovieThumbnail.h"
#include "settings/AppPaths.h"
#include "settings/RecorderSettings.h"
#include "web/SharePage.h"
#include "web/ui/CShareDlg.h"
#include "web/ui/GifClipboard.h"

#include "web/ui/WebEngine.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A GIF whose first frame is one colour (0xRRGGBB), or noise frames when `noiseFrames` > 0.
bool writeGif(const std::string& path, int width, int height, uint32_t rgb, int noiseFrames = 0) {
    vp::GifImages gif;
    gif.width = width;
    gif.height = height;
    gif.palette[0][0] = rgb & 0xFF;
    gif.palette[0][1] = (rgb >> 8) & 0xFF;
    gif.palette[0][2] = (rgb >> 16) & 0xFF;
    for (int i = 1; i < 255; ++i)
        for (int c = 0; c < 3; ++c)
            gif.palette[i][c] = static_cast<uint8_t>(i * (c + 3));
    std::mt19937 random(7);
    int frames = std::max(1, noiseFrames);
    for (int f = 0; f < frames; ++f) {
        vp::GifImage image;
        image.delayCs = 10;
        image.indexes.assign(static_cast<size_t>(width) * height, 0);
        if (noiseFrames > 0)
            for (uint8_t& index : image.indexes)
                index = static_cast<uint8_t>(random() % 255);
        gif.images.push_back(std::move(image));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && vp::WriteGif(gif, file, nullptr, nullptr, 1);
    return file && std::fclose(file) == 0 && ok;
}

// Whether the share window shows a pixel of the colour on the screen now: read back from the X
// server, so it is what the user sees, not what the widget would draw.
bool onScreen(vp::CShareDlg& dialog, uint32_t rgb) {
    QScreen* screen = dialog.screen();
    if (screen == nullptr)
        return false;
    const QRect area = dialog.frameGeometry();
    QImage image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); y += 2) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            if ((row[x] & 0xFFFFFF) == rgb)
                return true;
    }
    return false;
}

// The steps of one share, in milliseconds from the click: the click's handler returned, the
// engine reported a page load done (-1: no load, the picture was changed in the page), the colour
// was seen on the screen (-1: never, within a minute).
struct ShareSteps {
    double handler = -1;
    double loaded = -1;
    double seen = -1;
};

ShareSteps clickShare(vp::CShareDlg& dialog, vp::CMovieThumbnail& tile, uint32_t rgb) {
    ShareSteps steps;
    auto start = Clock::now();
    tile.share();
    steps.handler = msSince(start);
    if (dialog.sharePage() == nullptr)
        return steps;
    vp::CShareHtmlCtrl& browser = *dialog.sharePage()->browser;
    browser.onDocumentComplete = [&](bool) {
        if (steps.loaded < 0)
            steps.loaded = msSince(start);
    };
    while (msSince(start) < 60000) {
        if (onScreen(dialog, rgb)) {
            steps.seen = msSince(start);
            break;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // A load that ends after the colour was seen still belongs to this share.
    (void)QTest::qWaitFor([&] { return steps.loaded >= 0; }, 300);
    browser.onDocumentComplete = nullptr;
    return steps;
}

long rssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The resident memory of the processes this one started (the engine's helpers), summed.
long childrenRssKb(pid_t parent) {
    long total = 0;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        char state;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent)
            total += rssKb(pid) + childrenRssKb(pid);
    }
    if (proc)
        ::closedir(proc);
    return total;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string workName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "2014.01.01.01.01.%02d", i);
    return name;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "vp_bench_share needs an X display ($DISPLAY).\n");
        return 1;
    }
    const bool warm = argc > 1 && std::string(argv[1]) == "--warm";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    vp::ChooseSoftwareRendering(); // as the program draws its pages
    QApplication application(argc, argv);
    vp::SoftwareRenderingChosen();
    std::string folder = QDir::tempPath().toStdString() + "/vorplex-share-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/gif");
    std::filesystem::create_directories(folder + "/temp");
    std::filesystem::create_directories(folder + "/movies");
    std::filesystem::current_path(folder);
    vp::InitStartupDirectory();
    // Works 0 to 10 alternate two colours; work 11 is about 3 MB of noise frames.
    const uint32_t kColours[] = {0xE02020, 0x2040E0};
    constexpr int kWorks = 11;
    for (int i = 0; i < kWorks; ++i)
        writeGif("gif/" + workName(i) + ".gif", 200, 150, kColours[i % 2]);
    const std::string big = "gif/" + workName(kWorks) + ".gif";
    writeGif(big, 480, 320, kColours[0], 15);
    const double bigMb = std::filesystem::file_size(big) / 1e6;

    vp::RecorderSettings settings;
    vp::ThumbnailIndex thumbnails;
    vp::CShareDlg dialog("Vorplex");
    dialog.create();
    vp::CMovieLibraryDlg library(nullptr, settings, &dialog, &thumbnails);
    library.setPageSize(210, 700);
    library.create();
    library.show();
    QTest::qWait(300);
    // The tiles are newest first: the one of work i is counted from the bottom.
    auto tileOf = [&](int work) { return library.tiles().at(library.tiles().size() - 1 - work); };
    const long rssBefore = rssKb(::getpid());
    const long helpersBefore = childrenRssKb(::getpid());

    double warmUpMs = -1;
    if (warm) {
        auto start = Clock::now();
        dialog.WarmUp();
        (void)QTest::qWaitFor([&] { return dialog.warmedUp(); }, 60000);
        warmUpMs = msSince(start);
        QTest::qWait(300);
    }
    const long rssWarm = rssKb(::getpid());

    ShareSteps first = clickShare(dialog, *tileOf(0), kColours[0]);
    QTest::qWait(500);
    const long rssAfter = rssKb(::getpid());
    const long helpersAfter = childrenRssKb(::getpid());
    std::vector<double> seen, handler, loaded;
    for (int i = 1; i < kWorks; ++i) {
        ShareSteps steps = clickShare(dialog, *tileOf(i), kColours[i % 2]);
        seen.push_back(steps.seen);
        handler.push_back(steps.handler);
        loaded.push_back(steps.loaded);
    }

    std::vector<double> copyWhole;
    std::vector<double> copyOnly;
    (void)clickShare(dialog, *tileOf(kWorks), kColours[0]);
    const std::string bigPath = vp::ShareGifFullPath(big);
    for (int i = 0; i < 10; ++i) {
        bool done = false;
        dialog.sharePage()->browser->onCopied = [&](bool) { done = true; };
        auto start = Clock::now();
        dialog.onCommand(vp::CShareDlg::kCopyButton);
        (void)QTest::qWaitFor([&] { return done; }, 60000);
        copyWhole.push_back(msSince(start));
        start = Clock::now();
        vp::CopyGifToClipboard(bigPath);
        copyOnly.push_back(msSince(start));
    }

    std::printf("%-58s %10s %10s\n", warm ? "share window (engine started ahead)" : "share window",
                "measured", "goal");
    if (warm)
        std::printf("%-58s %8.0f ms\n", "engine started ahead, page ready", warmUpMs);
    std::printf("%-58s %8.0f ms %10s\n", "first 分享 click to the GIF's colour on the screen",
                first.seen, "< 800 ms");
    std::printf("%-58s %8.0f ms\n", "  the click's handler returned", first.handler);
    std::printf("%-58s %8.0f ms\n", "  the engine reported the page loaded", first.loaded);
    std::printf("%-58s %8.0f ms %10s\n", "later 分享 clicks to the colour on the screen (median)",
                median(seen), "< 100 ms");
    std::printf("%-58s %8.0f ms\n", "  the click's handler returned (median)", median(handler));
    std::printf("%-58s %8.0f ms\n", "  a page load reported (median; -1: none was needed)",
                median(loaded));
    std::printf(
        "%-58s %8.1f ms %10s\n",
        ("copy button to clipboard set, " + std::to_string(bigMb).substr(0, 4) + " MB GIF").c_str(),
        median(copyWhole), "< 20 ms");
    std::printf("%-58s %8.1f ms\n", "  of which reading and offering the GIF", median(copyOnly));
    std::printf("%-58s %7ld MB -> %ld MB -> %ld MB\n",
                "program memory (RSS) idle -> engine ahead -> after share", rssBefore / 1024,
                rssWarm / 1024, rssAfter / 1024);
    std::printf("%-58s %7ld MB -> %ld MB\n", "browser engine helper processes (RSS)",
                helpersBefore / 1024, helpersAfter / 1024);
    library.StopConversionsAndDestroyTiles();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
