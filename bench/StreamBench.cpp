// Benchmarks of recording from a screen-cast stream: the copy of a 1920x1080 region out of a
// stream picture (padded rows, each layout, a rotated one) on the stream's thread, the capture
// thread's copy out of the latest-picture slot, and, on a Wayland desktop with a screen-cast
// portal (bash scripts/wayland-test.sh build/bench/vp_bench_stream), the time from opening a
// portal source to its first picture.
#include "platform/stream/LatestFrame.h"
#include "platform/stream/StreamFrame.h"
#ifdef VP_HAVE_PORTAL
#include "platform/CaptureSources.h"

#include <QCoreApplication>
#endif

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

void BM_CopyStreamRegion(benchmark::State& state) {
    const auto format = vp::StreamPixelFormat(state.range(0));
    const auto transform = vp::StreamTransform(state.range(1));
    constexpr int kW = 1920, kH = 1080, kStride = kW * 4 + 256; // rows padded as GPUs pad them
    std::vector<uint8_t> picture(size_t(kStride) * kH);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i * 7);
    vp::StreamBuffer buffer{picture.data(), kStride, kW, kH, format, {}, transform};
    int32_t w = 0, h = 0;
    vp::UprightSize(buffer, w, h);
    std::vector<uint8_t> out;
    vp::CopyStreamRegion(buffer, {0, 0, w, h}, out); // warm-up: the output's pages
    for (auto _ : state) {
        vp::CopyStreamRegion(buffer, {0, 0, w, h}, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CopyStreamRegion)
    ->ArgNames({"format", "transform"})
    ->Args({int(vp::StreamPixelFormat::BGRx), 0})
    ->Args({int(vp::StreamPixelFormat::RGBA), 0})
    ->Args({int(vp::StreamPixelFormat::BGRx), int(vp::StreamTransform::Rotate90)})
    ->Unit(benchmark::kMillisecond);

void BM_TakeLatestFrame(benchmark::State& state) {
    vp::LatestFrame slot;
    std::vector<uint8_t> picture(size_t(1920) * 1080 * 4, 0x55), out;
    slot.publish(picture, 1920, 1080, 1920, 1080);
    slot.take(out);
    for (auto _ : state) {
        slot.take(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TakeLatestFrame)->Unit(benchmark::kMillisecond);

#ifdef VP_HAVE_PORTAL
// From open() to the first picture in hand: the portal's three requests (no dialog: the token
// holds), the PipeWire connection and the compositor's first frame.
void BM_PortalOpenToFirstFrame(benchmark::State& state) {
    const char* token = std::getenv("VP_SCREENCAST_TOKEN");
    if (std::getenv("WAYLAND_DISPLAY") == nullptr || token == nullptr) {
        state.SkipWithError("no headless Wayland desktop (run through scripts/wayland-test.sh)");
        return;
    }
    const std::string tokenPath = "/tmp/vp-bench-screencast.token";
    std::ofstream(tokenPath) << token << "\n";
    vp::CaptureSourceOptions options;
    options.tokenPath = tokenPath;
    for (auto _ : state) {
        std::string error;
        auto source = vp::MakeCaptureSource(vp::CaptureBackend::Portal, options, &error);
        std::vector<uint8_t> pixels;
        if (!source->open({{0, 0, 1280, 720}, 8}, &error) || !source->grab(pixels)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        source.reset(); // closing is not part of the wait
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PortalOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef VP_HAVE_PORTAL
    QCoreApplication application(argc, argv); // the portal's D-Bus calls wait in its event loop
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
