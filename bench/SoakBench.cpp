// vp_bench_soak [--runs N] [--seconds S] [--fps F] DIR: records the whole X screen N times (default
// 50) for S seconds (6) at F frames per second (12) and converts each clip to a GIF below 1 MB,
// back to back in this one process, as the program does over a long session. After every run it
// prints the frames captured and written, the conversion's runs and the process's resident
// memory (also after giving back what the allocator keeps, and how much is in huge pages), open
// file descriptors and threads; at the end it compares the last run with the first.
// Exit status 0 when the resident memory of the last run is within 10 % of the tenth run's, the
// descriptors and threads within 5 % of the first run's, and no frame was lost.
#include "gifmaking/ClipFile.h"
#include "gifmaking/SizeTargeting.h"
#include "platform/x11/X11CaptureSource.h"
#include "recording/RecordingRun.h"
#include "recording/Watermark.h"

#include <QGuiApplication>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Usage {
    long rssKb = 0;
    long hugeKb = 0; // anonymous memory in transparent huge pages
    long fds = 0;
    long threads = 0;
};

Usage measure() {
    Usage usage;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:")
            status >> usage.rssKb;
        else if (key == "Threads:")
            status >> usage.threads;
        status.ignore(1 << 20, '\n');
    }
    status.close(); // counted below otherwise
    std::ifstream rollup("/proc/self/smaps_rollup");
    while (rollup >> key) {
        if (key == "AnonHugePages:")
            rollup >> usage.hugeKb;
        rollup.ignore(1 << 20, '\n');
    }
    rollup.close();
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++usage.fds;
    return usage;
}

bool within(long first, long last, double share) {
    return std::abs(double(last - first)) <= share * double(first);
}

} // namespace

int main(int argc, char** argv) {
    int runs = 50, seconds = 6, fps = 12;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (arg == "--fps" && i + 1 < argc)
            fps = std::atoi(argv[++i]);
        else
            folder = arg;
    }
    if (folder.empty() || runs < 1 || seconds < 1 || fps < 1 || fps > 12) {
        std::fprintf(stderr, "usage: vp_bench_soak [--runs N] [--seconds S] [--fps F] DIR\n");
        return 2;
    }
    fs::create_directories(folder);
    // The watermark's text needs Qt's fonts, not a window.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    char qtName[] = "vp_bench_soak";
    char* qtArgv[] = {qtName, nullptr};
    QGuiApplication application(qtArgc, qtArgv);

    // Memory is judged against the tenth run: the first ones still fill what a process keeps once
    // (fonts, the allocator's heaps, the threads' stacks).
    constexpr int kSettledRun = 10;
    Usage first, settled, last;
    long firstTrimmedKb = 0, lastTrimmedKb = 0;
    bool lost = false;
    std::printf(
        "run captured written convert-runs gif-bytes rss-kB rss-trimmed-kB huge-kB fds threads\n");
    for (int run = 1; run <= runs; ++run) {
        const std::string clipPath = folder + "/work.clip", gifPath = folder + "/work.gif";
        fs::remove(clipPath);
        vp::RecordingOrder order;
        order.fps = fps;
        order.sign = "Vorplex soak";
        order.region = vp::Rect{0, 0, 1920, 1080};
        order.clipPath = clipPath;
        order.decorate = vp::MakeWatermark(order.sign);
        vp::RecordingRun recording;
        recording.start(order, std::make_unique<vp::X11CaptureSource>());
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        recording.finish();
        const vp::FrameStore& store = recording.store();

        vp::ClipFile clip;
        vp::LoadClip(clipPath, clip);
        const int captured = store.count.load();
        const int written = int(clip.frames.size());
        // The capture waits 1000 / fps + 1 ms between frames.
        const int expected = seconds * 1000 / (1000 / fps + 1);
        lost = lost || written != captured || captured < expected || store.writeFailed == 1;

        std::atomic<uint8_t> done{0}, cancel{0}, gifWritten{0};
        std::atomic<float> progress{0};
        std::atomic<vp::ConversionStage> stage{vp::ConversionStage::None};
        vp::ConversionJob conversion;
        conversion.clip = &clip;
        conversion.outputPath = gifPath;
        conversion.done = &done;
        conversion.cancel = &cancel;
        conversion.written = &gifWritten;
        conversion.runProgress = &progress;
        conversion.runStage = &stage;
        int conversionRuns = 0;
        uint64_t gifBytes = 0;
        // The conversion runs on its own thread, as a tile runs it.
        std::thread converter([&] {
            vp::ConvertToSize(conversion, vp::SizeLimitBytes(1), true, [&](const vp::SizeRun& r) {
                conversionRuns = r.index;
                gifBytes = r.fileBytes;
            });
        });
        converter.join();
        lost = lost || gifBytes == 0;
        fs::remove(gifPath);

        const Usage now = measure();
        // What the allocator keeps for later is not held by the program: the second figure gives
        // it back first, so that growth there means memory still in use.
        ::malloc_trim(0);
        const long trimmedKb = measure().rssKb;
        if (run == 1) {
            first = now;
            firstTrimmedKb = trimmedKb;
        }
        if (run == std::min(runs, kSettledRun))
            settled = now;
        last = now;
        lastTrimmedKb = trimmedKb;
        std::printf("%d %d %d %d %llu %ld %ld %ld %ld %ld\n", run, captured, written,
                    conversionRuns, static_cast<unsigned long long>(gifBytes), now.rssKb, trimmedKb,
                    now.hugeKb, now.fds, now.threads);
        std::fflush(stdout);
    }
    const bool steady = within(settled.rssKb, last.rssKb, 0.10) &&
                        within(first.fds, last.fds, 0.05) &&
                        within(first.threads, last.threads, 0.05);
    std::printf("first: rss %ld kB (trimmed %ld kB), %ld fds, %ld threads; last: rss %ld kB "
                "(%+.1f %%, trimmed %ld kB, %+.1f %%), %ld fds, %ld threads; frames lost: %s\n",
                first.rssKb, firstTrimmedKb, first.fds, first.threads, last.rssKb,
                100.0 * double(last.rssKb - first.rssKb) / double(first.rssKb), lastTrimmedKb,
                100.0 * double(lastTrimmedKb - firstTrimmedKb) / double(firstTrimmedKb), last.fds,
                last.threads, lost ? "yes" : "none");
    std::printf("run %d: rss %ld kB; last against it: %+.1f %%\n", std::min(runs, kSettledRun),
                settled.rssKb, 100.0 * double(last.rssKb - settled.rssKb) / double(settled.rssKb));
    return steady && !lost ? 0 : 1;
}
