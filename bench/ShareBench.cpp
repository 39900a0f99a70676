// Timings and memory of the share window on an X display: the first ShowGif until the picture is
// on the screen (the browser engine starts then), the next GIFs, the copy of a 3 MB GIF to the
// clipboard, and the memory of the process (and of the engine's helper processes) before and
// after the first share. Prints one table; run it on a display of its own:
//   build/bench/vp_bench_share   (with $DISPLAY set; scripts/lib/display.sh can start Xvfb)
#include "gifmaking/GifWriter.h"
#include "settings/AppPaths.h"
#include "web/SharePage.h"
#include "web/ui/CShareDlg.h"
#include "web/ui/GifClipboard.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWebEngineView>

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

// Whether the share page's browser shows a pixel of the colour now.
bool painted(vp::CShareDlg& dialog, uint32_t rgb) {
    QWebEngineView* view = dialog.sharePage()->browser->browser();
    if (view == nullptr)
        return false;
    QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); y += 2) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            if ((row[x] & 0xFFFFFF) == rgb)
                return true;
    }
    return false;
}

// Milliseconds until the engine reports the page loaded (the picture decoded with it), then until
// a grab of the browser shows the picture. Grabbing is slow on a software-rendered display, so
// it starts only after the load, and the second figure is an upper bound.
double showAndWait(vp::CShareDlg& dialog, const std::string& path, uint32_t rgb, double& loaded) {
    auto start = Clock::now();
    loaded = -1;
    dialog.ShowGif(path);
    dialog.sharePage()->browser->onDocumentComplete = [&](bool) { loaded = msSince(start); };
    (void)QTest::qWaitFor([&] { return loaded >= 0; }, 60000);
    dialog.sharePage()->browser->onDocumentComplete = nullptr;
    if (!QTest::qWaitFor([&] { return painted(dialog, rgb); }, 60000))
        return -1;
    return msSince(start);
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

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "vp_bench_share needs an X display ($DISPLAY).\n");
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    std::string folder = QDir::tempPath().toStdString() + "/vorplex-share-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/gif");
    std::filesystem::create_directories(folder + "/temp");
    std::filesystem::current_path(folder);
    vp::InitStartupDirectory();
    const uint32_t kColours[] = {0xE02020, 0x2040E0};
    writeGif("gif/a.gif", 200, 150, kColours[0]);
    writeGif("gif/b.gif", 200, 150, kColours[1]);
    writeGif("gif/big.gif", 480, 320, kColours[0], 15); // about 3 MB
    const double bigMb = std::filesystem::file_size("gif/big.gif") / 1e6;

    vp::CShareDlg dialog("Vorplex");
    dialog.create();
    dialog.show();
    QTest::qWait(200);
    const long rssBefore = rssKb(::getpid());
    const long helpersBefore = childrenRssKb(::getpid());

    double coldLoaded = 0;
    double cold = showAndWait(dialog, "gif/a.gif", kColours[0], coldLoaded);
    QTest::qWait(500);
    const long rssAfter = rssKb(::getpid());
    const long helpersAfter = childrenRssKb(::getpid());
    std::vector<double> next;
    std::vector<double> nextLoaded;
    for (int i = 1; i <= 10; ++i) {
        double loaded = 0;
        next.push_back(
            showAndWait(dialog, i % 2 ? "gif/b.gif" : "gif/a.gif", kColours[i % 2], loaded));
        nextLoaded.push_back(loaded);
    }

    std::vector<double> copyWhole;
    std::vector<double> copyOnly;
    const std::string big = vp::ShareGifFullPath("gif/big.gif");
    dialog.ShowGif("gif/big.gif");
    (void)QTest::qWaitFor([&] { return painted(dialog, kColours[0]); }, 60000);
    for (int i = 0; i < 10; ++i) {
        bool done = false;
        dialog.sharePage()->browser->onCopied = [&](bool) { done = true; };
        auto start = Clock::now();
        dialog.onCommand(vp::CShareDlg::kCopyButton);
        (void)QTest::qWaitFor([&] { return done; }, 60000);
        copyWhole.push_back(msSince(start));
        start = Clock::now();
        vp::CopyGifToClipboard(big);
        copyOnly.push_back(msSince(start));
    }

    std::printf("%-52s %10s %10s\n", "share dialog", "measured", "goal");
    std::printf("%-52s %8.0f ms %10s\n", "first ShowGif to page loaded (engine start)", coldLoaded,
                "< 1500 ms");
    std::printf("%-52s %8.0f ms\n", "  and seen in a grab of the window", cold);
    std::printf("%-52s %8.0f ms %10s\n", "next ShowGif to page loaded (median of 10)",
                median(nextLoaded), "< 150 ms");
    std::printf("%-52s %8.0f ms\n", "  and seen in a grab of the window", median(next));
    std::printf(
        "%-52s %8.1f ms %10s\n",
        ("copy button to clipboard set, " + std::to_string(bigMb).substr(0, 4) + " MB GIF").c_str(),
        median(copyWhole), "< 50 ms");
    std::printf("%-52s %8.1f ms\n", "  of which reading and offering the GIF", median(copyOnly));
    std::printf("%-52s %7ld MB -> %ld MB\n", "program memory (RSS) before -> after first share",
                rssBefore / 1024, rssAfter / 1024);
    std::printf("%-52s %7ld MB -> %ld MB\n", "browser engine helper processes (RSS)",
                helpersBefore / 1024, helpersAfter / 1024);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
