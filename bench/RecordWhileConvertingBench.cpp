// Frame timing of a recording at 12 fps of 1920 x 1080 started while a 60 s clip converts: the
// gaps between captured frames with the conversion below the user interface (as a library tile
// runs it) and, for comparison, at the recording's own priority. Needs an X display of at least
// 1920 x 1080; prints the figures.
#include "gifmaking/ConvertClip.h"
#include "library/ConversionThread.h"
#include "platform/x11/X11CaptureSource.h"
#include "recording/RecordingRun.h"
#include "tests/gifmaking/TestFrames.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using namespace vp;

struct Gaps {
    int frames = 0;
    double worstMs = 0; // the largest distance of a gap from the recording's interval
    double meanMs = 0;
    int within5Ms = 0; // gaps within 5 ms of the interval
};

Gaps record(int seconds) {
    RecordingOrder order;
    order.fps = 12;
    order.region = Rect{0, 0, 1920, 1080};
    order.clipPath = "record.clip";
    RecordingRun run;
    run.start(order, std::make_unique<X11CaptureSource>());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    run.finish();
    const FrameStore& store = run.store();
    std::filesystem::remove("record.clip");

    Gaps gaps;
    const int count = store.count.load();
    gaps.frames = count;
    const double intervalMs = 1000 / 12 + 1; // frames lie more than 1000 / fps apart
    double sum = 0;
    for (int i = 1; i < count; ++i) {
        const double gap = double(store.frames[size_t(i)].capturedAtUs -
                                  store.frames[size_t(i - 1)].capturedAtUs) /
                           1000.0;
        gaps.worstMs = std::max(gaps.worstMs, std::abs(gap - intervalMs));
        gaps.within5Ms += std::abs(gap - intervalMs) <= 5 ? 1 : 0;
        sum += gap;
    }
    gaps.meanMs = count > 1 ? sum / (count - 1) : 0;
    return gaps;
}

} // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("vorplex-record-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    fs::current_path(root);

    // 60 s at 12 fps of the recorder's largest frame size.
    std::vector<testing::Frame> frames;
    for (int t = 0; t < 720; ++t)
        frames.push_back(testing::screenFrame(480, 270, t % 90));
    if (!testing::writeClip("long.clip", frames, 480, 270, 83))
        return 1;
    frames.clear();
    ClipFile clip;
    LoadClip("long.clip", clip);

    const Gaps idle = record(5);
    std::printf("recording alone: %d frames, mean gap %.2f ms, worst distance from 84 ms %.2f ms, "
                "%d of %d gaps within 5 ms\n",
                idle.frames, idle.meanMs, idle.worstMs, idle.within5Ms, idle.frames - 1);

    for (bool lowered : {true, false}) {
        std::atomic<uint8_t> done{0}, cancel{0};
        ConversionJob job;
        job.clip = &clip;
        job.outputPath = "long.gif";
        job.done = &done;
        job.cancel = &cancel;
        ConversionThread tile;
        std::thread plain;
        if (lowered)
            tile.Start(job);
        else
            plain = std::thread([job] { ConvertClip(job); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the conversion is under way
        const Gaps busy = record(8);
        const bool stillConverting = done.load() == 0;
        cancel.store(1);
        if (lowered)
            tile.RequestStop();
        tile.Join();
        if (plain.joinable())
            plain.join();
        std::printf("recording while converting (%s): %d frames, mean gap %.2f ms, worst distance "
                    "from 84 ms %.2f ms, %d of %d gaps within 5 ms%s\n",
                    lowered ? "conversion below the user interface"
                            : "conversion at equal priority",
                    busy.frames, busy.meanMs, busy.worstMs, busy.within5Ms, busy.frames - 1,
                    stillConverting ? "" : " (the conversion ended before the recording)");
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    return 0;
}
