// The hot loops of one conversion run on 480x270 frames: unpacking a clip record, octree
// insertion, colour mapping (plain and dithered), the unchanged-pixel pass and GIF encoding, and
// the careful GIF's cropped frames (exact and lossy LZW) and its palette refinement.
// Screen-like frames are mostly flat with a moving window; video-like frames change everywhere.

#include "gifmaking/ClipFile.h"
#include "gifmaking/ColourHistogram.h"
#include "gifmaking/ConvertClip.h"
#include "gifmaking/CropFrames.h"
#include "gifmaking/GifWriter.h"
#include "gifmaking/OctreeQuantizer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace {

// The benchmarks share two sets of synthetic frames, built on first use and kept until exit, and
// each one times a single stage of the conversion on them. A stage's input comes from running the
// earlier stages outside the timed loop: the decoder reads a clip written just before, and the
// later GIF stages start from images already mapped to a palette. Where a stage takes its input in
// a modifiable form, each pass gets a fresh one while the clock is paused. Throughput is reported
// in pixels, so stages can be compared with each other.
constexpr int32_t kWidth = 480, kHeight = 270, kFrames = 24;

// Makes frame t from its number alone, so every run measures the same pixels.
std::vector<uint8_t> makeFrame(bool video, int32_t t) {
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint32_t colour;
            if (video) {
                // The wave moves 7 pixels left and 3 down per frame, so nearly the whole picture
                // differs from the frame before.
                double v = std::sin((x + t * 7) * 0.031) * std::cos((y - t * 3) * 0.027);
                // v lies within -1 to 1, so red stays between 7 and 247 and the unsigned
                // conversion never sees a negative. Blue needs the mask: at y = 269 and t = 23 it
                // is (68595 + 920) / 270 = 257, which wraps to 1.
                uint32_t r = uint32_t(127 + 120 * v), g = uint32_t((x * 255) / kWidth),
                         b = uint32_t((y * 255 + t * 40) / kHeight) & 255;
                colour = 0xFF000000u | r << 16 | g << 8 | b;
            } else {
                colour = 0xFF2D6A9Fu;
                // The 250x150 window stays inside the picture for all 24 frames: at t = 23 it
                // starts at (132, 53) and ends before (382, 203). Its rows of dark marks move with
                // it, while the pattern along a row is tied to screen coordinates, so pixels
                // inside the window change too.
                int32_t left = 40 + t * 4, top = 30 + t;
                if (x >= left && x < left + 250 && y >= top && y < top + 150)
                    colour = ((x * 7 + y * 13) % 9 < 3 && (y - top) % 12 < 8) ? 0xFF202020u
                                                                              : 0xFFF8F8F8u;
            }
            // The round trip through 15 bits leaves only colours a clip record can hold, so the
            // stages see the colour counts of a real recording.
            uint32_t packed = vp::UnpackRgb15(vp::PackRgb15(colour));
            std::memcpy(&frame[(size_t(y) * kWidth + x) * 4], &packed, 4);
        }
    return frame;
}

// Returns a reference into the static cache, so pointers to the frames' pixels stay valid across
// benchmarks. Call it before the timed loop, since the first call for a set pays for building it.
const std::vector<std::vector<uint8_t>>& frames(bool video) {
    static std::vector<std::vector<uint8_t>> sets[2];
    auto& set = sets[video];
    if (set.empty())
        for (int32_t t = 0; t < kFrames; ++t) {
            set.push_back(makeFrame(video, t));
            vp::DrawTimeBar(set.back().data(), kWidth, kHeight, uint32_t(t), kFrames);
        }
    return set;
}

// Call after the loop, when iterations() holds the final count. With 24 frames one iteration
// counts 24 * 480 * 270 = 3,110,400 pixels.
void setPixels(benchmark::State& state, int64_t framesPerIteration) {
    state.SetItemsProcessed(state.iterations() * framesPerIteration * kWidth * kHeight);
}

void BM_DecodeFrame(benchmark::State& state) {
    const bool video = state.range(0) != 0;
    const std::string path = "/tmp/vp-bench-" + std::to_string(getpid()) + ".clip";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    for (const auto& pixels : frames(video)) {
        // A store of one slot is enough: each frame is written as record 0 and appended to the
        // same file, which gives a clip of 24 records.
        vp::FrameStore store(1);
        store.frames[0].width = kWidth;
        store.frames[0].height = kHeight;
        store.frames[0].pixels = pixels;
        vp::WriteFrameRecord(store, file, 0, vp::ClipPixelFormat::Rgb15);
    }
    // Closing flushes the buffered records, without which the load below could find the clip cut
    // short.
    std::fclose(file);
    vp::ClipFile clip;
    vp::LoadClip(path, clip);
    std::filesystem::remove(path);
    std::vector<uint8_t> pixels;
    for (auto _ : state)
        for (int32_t i = 0; i < kFrames; ++i) {
            vp::DecodeFrame(clip, i, pixels);
            benchmark::DoNotOptimize(pixels.data());
        }
    setPixels(state, kFrames);
}
BENCHMARK(BM_DecodeFrame)->Arg(0)->Arg(1)->ArgName("video");

void BM_OctreeAddImage(benchmark::State& state) {
    const auto& set = frames(state.range(0) != 0);
    for (auto _ : state) {
        // A new tree for every pass, so the growth from empty is measured; a reused one would
        // already know all the colours.
        vp::OctreeQuantizer quantizer;
        for (const auto& frame : set)
            quantizer.AddImage(frame.data(), kHeight, kWidth);
        benchmark::DoNotOptimize(quantizer.leafCount());
    }
    setPixels(state, kFrames);
}
BENCHMARK(BM_OctreeAddImage)->Arg(0)->Arg(1)->ArgName("video");

// The palette tree is built once before the loop, so only the mapping is timed.
void BM_MapFrames(benchmark::State& state) {
    const auto& set = frames(state.range(0) != 0);
    vp::OctreeQuantizer quantizer;
    for (const auto& frame : set)
        quantizer.AddImage(frame.data(), kHeight, kWidth);
    std::atomic<uint8_t> cancel{0};
    std::atomic<float> progress{0};
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<const uint8_t*> pointers;
        for (const auto& frame : set)
            pointers.push_back(frame.data());
        // Empty results for each pass; making them is kept out of the measurement.
        vp::GifImages images;
        images.images.resize(pointers.size());
        state.ResumeTiming();
        vp::MappingJob job{
            &pointers, &images, &quantizer, uint8_t(state.range(1)),  &cancel, &progress, 0,
            kFrames,   kWidth,  kHeight,    uint32_t(state.range(2)), {}};
        vp::MapFrames(job);
    }
    setPixels(state, kFrames);
}
// Eight combinations. Wall time is used because the default CPU time covers the main thread only
// and would miss work done on others.
BENCHMARK(BM_MapFrames)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 0}})
    ->ArgNames({"video", "dither", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Prepares input for the later stages: one palette tree over all frames, mapped without dithering.
// Unlike the mapping benchmark it fills in the size and delays, as those stages are handed nothing
// but the images.
vp::GifImages mappedImages(bool video) {
    const auto& set = frames(video);
    vp::OctreeQuantizer quantizer;
    for (const auto& frame : set)
        quantizer.AddImage(frame.data(), kHeight, kWidth);
    std::vector<const uint8_t*> pointers;
    for (const auto& frame : set)
        pointers.push_back(frame.data());
    vp::GifImages images;
    images.width = kWidth;
    images.height = kHeight;
    images.images.resize(pointers.size());
    std::atomic<uint8_t> cancel{0};
    vp::MappingJob job{&pointers, &images, &quantizer, 0,       &cancel, nullptr,
                       0,         kFrames, kWidth,     kHeight, 0,       {}};
    vp::MapFrames(job);
    for (auto& image : images.images)
        image.delayCs = 8;
    return images;
}

void BM_DropUnchangedPixels(benchmark::State& state) {
    const vp::GifImages mapped = mappedImages(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        // The pass works on the images in place, so each iteration starts from an untouched copy;
        // a second run over its own output would measure different work.
        vp::GifImages images = mapped;
        state.ResumeTiming();
        vp::DropUnchangedPixels(images, nullptr, nullptr);
        benchmark::DoNotOptimize(images.images.back().indexes.data());
    }
    setPixels(state, kFrames);
}
BENCHMARK(BM_DropUnchangedPixels)->Arg(0)->Arg(1)->ArgName("video");

void BM_WriteGif(benchmark::State& state) {
    vp::GifImages images = mappedImages(state.range(0) != 0);
    // Done once, as in a conversion, so the encoder gets frames with the unchanged pixels already
    // dropped.
    vp::DropUnchangedPixels(images, nullptr, nullptr);
    // The null device keeps disk speed out of the figures.
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state)
        benchmark::DoNotOptimize(vp::WriteGif(images, sink));
    std::fclose(sink);
    setPixels(state, kFrames);
}
BENCHMARK(BM_WriteGif)->Arg(0)->Arg(1)->ArgName("video")->Unit(benchmark::kMillisecond);

// The careful GIF's frame coding: every frame cropped, coded with and without transparency.
void BM_CropFrames(benchmark::State& state) {
    const vp::GifImages images = mappedImages(state.range(0) != 0);
    // Tolerance 0 is the exact coding; the other argument takes the lossy one.
    const vp::CropOptions options{state.range(1) != 0 ? vp::kBestLossyTolerance : 0, 0};
    for (auto _ : state) {
        vp::CodedGif coded;
        benchmark::DoNotOptimize(vp::CropFrames(images, options, coded));
    }
    setPixels(state, kFrames);
}
BENCHMARK(BM_CropFrames)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"video", "lossy"})
    ->Unit(benchmark::kMillisecond);

// Counting the colours of every frame and the palette made from them.
void BM_RefinePalette(benchmark::State& state) {
    const auto& set = frames(state.range(0) != 0);
    for (auto _ : state) {
        vp::ColourHistogram histogram;
        for (const auto& frame : set)
            histogram.add(frame.data(), size_t(kWidth) * kHeight);
        uint8_t palette[256][4] = {};
        // At most 255 of the 256 entries are asked for. The returned count, which may be smaller,
        // is what the next calls must use.
        const uint32_t count = histogram.medianCut(palette, 255);
        histogram.refine(palette, count, 3);
        // The error calculation is part of the timed work, and using its result keeps the compiler
        // from discarding the refinement.
        benchmark::DoNotOptimize(histogram.error(palette, count));
    }
    setPixels(state, kFrames);
}
BENCHMARK(BM_RefinePalette)->Arg(0)->Arg(1)->ArgName("video")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
