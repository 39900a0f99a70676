// Opening the trim window on a 3 MB GIF of 300 frames (480 x 320), on the real clock: from
// constructing the window and Open() to the window exposed, to the first frame painted in the
// preview and to every frame decoded, with the memory the process holds then. Needs a display
// (QT_QPA_PLATFORM=xcb under Xvfb; offscreen works too). With --screenshot PATH it then sets a
// range, drops a few frames and saves a picture of the window to PATH.
#include "gifmaking/ConvertClip.h"
#include "gifmaking/SizeTargeting.h"
#include "library/TrimFrameSource.h"
#include "library/ui/CTrimDlg.h"
#include "tests/gifmaking/TestFrames.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace vp;
namespace fs = std::filesystem;

class NoHost final : public TrimHost {
public:
    void SaveTrim(const std::string&, const TrimRequest&, TrimTarget) override {}
};

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

long rssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// A screen whose window moves on every second frame: a GIF near 3 MB.
bool makeWork(const std::string& name, int32_t width, int32_t height, int32_t frames) {
    std::vector<testing::Frame> pictures;
    for (int32_t t = 0; t < frames; ++t)
        pictures.push_back(testing::screenFrame(width, height, t / 2 % 90));
    // The window reads the GIF, as for a finished work: the clip goes once it is converted.
    return testing::writeGifOfFrames("movies/" + name + ".clip", "gif/" + name + ".gif", pictures,
                                     width, height, 100);
}

} // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0)
            screenshot = fs::absolute(argv[i + 1]).string();
    QApplication application(argc, argv);

    const fs::path folder =
        fs::temp_directory_path() / ("vp-trim-window-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "gif");
    fs::create_directories(folder / "movies");
    fs::current_path(folder);
    const std::string name = "2026.01.05.14.32.10";
    constexpr int32_t kWidth = 480, kHeight = 320, kFrames = 300;
    if (!makeWork(name, kWidth, kHeight, kFrames)) {
        std::fprintf(stderr, "the work could not be made\n");
        return 1;
    }
    std::printf("work: %d frames %dx%d, GIF %llu bytes\n", kFrames, kWidth, kHeight,
                static_cast<unsigned long long>(MeasureFile("gif/" + name + ".gif")));
    std::fflush(stdout);

    NoHost host;
    const long rssBefore = rssKb();
    const auto start = std::chrono::steady_clock::now();
    auto* window = new CTrimDlg(host, name, nullptr);
    window->Open();
    const double openMs = msSince(start);
    const bool exposed = waitFor(
        [&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); });
    const double shownMs = msSince(start);
    const bool painted = waitFor([&] { return window->previewDrawnFrame() >= 0; });
    const double firstFrameMs = msSince(start);
    const bool decoded = waitFor([&] { return window->source()->finished(); });
    const double allMs = msSince(start);
    std::printf("constructed + Open(): %.1f ms\n", openMs);
    std::printf("window exposed: %.1f ms%s\n", shownMs, exposed ? "" : " (TIMED OUT)");
    std::printf("first frame painted in the preview: %.1f ms%s\n", firstFrameMs,
                painted ? "" : " (TIMED OUT)");
    std::printf("all %d frames decoded: %.1f ms%s\n", window->decodedCount(), allMs,
                decoded ? "" : " (TIMED OUT)");
    const QSize preview = window->source()->previewSize();
    std::printf("preview pictures %dx%d; memory held by the window: %ld MB\n", preview.width(),
                preview.height(), (rssKb() - rssBefore) / 1024);

    if (!screenshot.empty()) {
        // Frames 13 to 19 kept without 15 and 16, frame 17 current, the strip showing 12 to 20.
        auto key = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(window, Qt::Key(code), modifiers);
        };
        key(Qt::Key_Home);
        for (int i = 0; i < 13; ++i)
            key(Qt::Key_Right);
        key(Qt::Key_I);
        for (int i = 13; i < 19; ++i)
            key(Qt::Key_Right);
        key(Qt::Key_O);
        for (int i = 19; i > 15; --i)
            key(Qt::Key_Left);
        key(Qt::Key_Right, Qt::ShiftModifier);
        key(Qt::Key_Delete);
        key(Qt::Key_Right);
        window->scrollToFrame(21);
        window->scrollToFrame(12);
        QCoreApplication::processEvents();
        const QImage picture = window->grab().toImage();
        const bool saved = picture.save(QString::fromStdString(screenshot));
        std::printf("screenshot %s: %s\n", screenshot.c_str(), saved ? "saved" : "FAILED");
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return exposed && painted && decoded ? 0 : 1;
}
