// Benchmarks of a recording: shared-memory grabs of the X screen, and the frame writer preparing
// 1920x1080 frames (scaling to 480x270 under the default limits, or kept at their own size under
// the automatic ones; watermark, 15-bit packing, compression) on one core.
#include "gifmaking/ClipFile.h"
#include "gifmaking/ConvertClip.h"
#include "platform/x11/ScreenGrabber.h"
#include "recording/FrameWriterThread.h"
#include "recording/Watermark.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>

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

// The writer's steps one at a time on one 1920x1080 frame, to see where a frame's time goes.
// Deflate is zlib's compress() at its default level, the reference for the clip's compression;
// Append is the writer's own record path (packing, compression, head and tail, the write).
enum WriterStep { Scale, Watermark, OpaqueAlpha, Pack15, Deflate, Append };

void BM_WriterStep(benchmark::State& state) {
    const std::vector<uint8_t> screen = screenLike(1920, 1080, 0);
    vp::FrameScaler scaler(1920, 1080, 480, 270);
    std::vector<uint8_t> frame(480 * 270 * 4);
    scaler.scale(screen.data(), frame.data());
    const vp::FrameDecorator watermark = vp::MakeWatermark("Vorplex 录制");
    watermark(frame.data(), 480, 270);
    std::vector<uint8_t> packed(480 * 270 * 2);
    for (size_t i = 0; i < packed.size() / 2; ++i) {
        uint32_t bgra;
        std::memcpy(&bgra, &frame[i * 4], 4);
        const uint16_t word = vp::PackRgb15(bgra);
        std::memcpy(&packed[i * 2], &word, 2);
    }
    std::vector<uint8_t> deflated(compressBound(uLong(packed.size())));
    std::FILE* devNull = std::fopen("/dev/null", "ab");
    const auto step = WriterStep(state.range(0));
    for (auto _ : state) {
        switch (step) {
        case Scale:
            scaler.scale(screen.data(), frame.data());
            break;
        case Watermark:
            watermark(frame.data(), 480, 270);
            break;
        case OpaqueAlpha:
            for (size_t i = 3; i < frame.size(); i += 4)
                frame[i] = 255;
            break;
        case Pack15:
            for (size_t i = 0; i < packed.size() / 2; ++i) {
                uint32_t bgra;
                std::memcpy(&bgra, &frame[i * 4], 4);
                const uint16_t word = vp::PackRgb15(bgra);
                packed[i * 2] = uint8_t(word);
                packed[i * 2 + 1] = uint8_t(word >> 8);
            }
            break;
        case Deflate: {
            uLongf length = uLongf(deflated.size());
            compress(deflated.data(), &length, packed.data(), uLong(packed.size()));
            break;
        }
        case Append: {
            vp::FrameStore store(1);
            store.frames[0].pixels = frame;
            store.frames[0].width = 480;
            store.frames[0].height = 270;
            vp::WriteFrameRecord(store, devNull, 0, vp::ClipPixelFormat::Rgb15);
            break;
        }
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::DoNotOptimize(packed.data());
        benchmark::ClobberMemory();
    }
    std::fclose(devNull);
}
BENCHMARK(BM_WriterStep)
    ->Arg(Scale)
    ->Arg(Watermark)
    ->Arg(OpaqueAlpha)
    ->Arg(Pack15)
    ->Arg(Deflate)
    ->Arg(Append)
    ->ArgName("step")
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0); // the watermark's fonts, no window
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
