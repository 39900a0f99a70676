// Benchmarks of a recording: shared-memory grabs of the X screen, and the frame writer preparing
// 1920x1080 frames (scaling to 480x270 under the default limits, or kept at their own size under
// the automatic ones; watermark, 15-bit packing, compression) on one core.
#include "platform/x11/ScreenGrabber.h"
#include "recording/FrameWriterThread.h"
#include "recording/Watermark.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_Grab(benchmark::State& state) {
    vp::ScreenGrabber grabber;
    std::string error;
    if (!grabber.open({}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<uint8_t> pixels;
    grabber.grab(0, 0, width, height, pixels); // warm-up: the first grab faults the pages in
    for (auto _ : state) {
        grabber.grab(0, 0, width, height, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(grabber.usesSharedMemory() ? "shm" : "GetImage");
}
BENCHMARK(BM_Grab)->Args({1920, 1080})->Args({480, 270})->Unit(benchmark::kMillisecond);

// A screen-like frame: flat areas, gradients and some busy blocks.
std::vector<uint8_t> screenLike(int width, int height, int seed) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    uint32_t noise = 12345u + uint32_t(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            const bool busy = ((x / 160 + y / 90 + seed) % 5) == 0;
            noise = noise * 1664525u + 1013904223u;
            p[0] = busy ? uint8_t(noise >> 24) : uint8_t(x / 8);
            p[1] = busy ? uint8_t(noise >> 16) : uint8_t(y / 5);
            p[2] = uint8_t((x + y + seed) / 12);
            p[3] = 255;
        }
    return pixels;
}

void BM_FrameWriter(benchmark::State& state) {
    constexpr int kFrames = 24;
    const std::vector<uint8_t> frame = screenLike(1920, 1080, 0);
    const vp::FrameDecorator watermark = vp::MakeWatermark("Vorplex 录制");
    for (auto _ : state) {
        state.PauseTiming();
        vp::FrameStore store;
        store.clipPath = "/dev/null";
        for (int i = 0; i < kFrames; ++i) {
            vp::FrameRecord& record = store.frames[size_t(i)];
            record.capturedWidth = 1920;
            record.capturedHeight = 1080;
            record.delayMs = 83;
            record.screen = frame;
        }
        store.count.store(kFrames);
        std::atomic<uint8_t> done{1};
        state.ResumeTiming();
        vp::FrameWriterThread(store, watermark, done,
                              vp::WriterLimits{double(state.range(0)), double(state.range(1))});
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
// Arguments: the writer's limits, the default 480 x 320 and the automatic 1920 x 1080.
BENCHMARK(BM_FrameWriter)
    ->Args({480, 320})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0); // the watermark's fonts, no window
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
