// A small clip of any content converted to a GIF as a tile converts it, with and without a box
// and dithering; a GIF the run reports written is decoded back and must be well formed: one
// image per clip frame at the size the box gives, each rendering whole, with the clip's delays.
#include "fuzz/FuzzCheck.h"
#include "gifmaking/ClipFile.h"
#include "gifmaking/ConvertClip.h"
#include "gifmaking/GifAnimation.h"
#include "gifmaking/GifDelayPlan.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The conversion writes files: one folder per fuzzing process, removed at its end.
const std::string& outputFolder() {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr ? base : "/tmp") + "/vp-fuzz-convert-XXXXXX";
        VP_FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        return pattern;
    }();
    return folder;
}

void removeOutputFolder() {
    std::error_code error;
    std::filesystem::remove_all(outputFolder(), error);
}

// Keeps a run cheap enough for many runs a second.
constexpr int64_t kMaxPixels = 96 * 96;
constexpr size_t kMaxFrames = 16;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    outputFolder();
    std::atexit(removeOutputFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vp::ClipFile clip;
    vp::LoadClipBytes(std::vector<uint8_t>(data, data + size), clip);
    if (clip.frames.empty() || clip.frames.size() > kMaxFrames)
        return 0;
    const vp::ClipFrame& first = clip.frames[0];
    if (first.width <= 0 || first.height <= 0 || int64_t{first.width} * first.height > kMaxPixels)
        return 0;

    // The last byte picks the box and the dithering, so every clip is tried several ways.
    const uint8_t choice = size > 0 ? data[size - 1] : 0;
    vp::ConversionJob job;
    std::atomic<uint8_t> done{0}, cancel{0}, written{0};
    std::atomic<float> progress{0};
    std::atomic<vp::ConversionStage> stage{vp::ConversionStage::None};
    job.clip = &clip;
    job.outputPath = outputFolder() + "/work.gif";
    job.done = &done;
    job.cancel = &cancel;
    job.written = &written;
    job.runProgress = &progress;
    job.runStage = &stage;
    job.dither = choice & 1;
    if (choice & 2) {
        job.targetWidth = 1 + (choice >> 2) % 64;
        job.targetHeight = 1 + (choice >> 4) % 64;
    }
    std::filesystem::remove(job.outputPath);
    vp::ConvertClip(job);
    VP_FUZZ_CHECK(done == 1);
    VP_FUZZ_CHECK(!std::filesystem::exists(job.outputPath + ".part"));
    if (written == 0) {
        VP_FUZZ_CHECK(!std::filesystem::exists(job.outputPath));
        return 0;
    }

    uint32_t width = uint32_t(first.width), height = uint32_t(first.height);
    if (job.targetWidth != 0) {
        vp::FittedSize fitted = vp::FitSize(width, height, job.targetWidth, job.targetHeight);
        width = uint32_t(fitted.width);
        height = uint32_t(fitted.height);
    }
    vp::GifAnimation animation;
    VP_FUZZ_CHECK(vp::LoadGif(job.outputPath, 0, 0, 0, 0, animation));
    VP_FUZZ_CHECK(animation.frameCount == int32_t(clip.frames.size()));
    VP_FUZZ_CHECK(animation.width == int32_t(width) && animation.height == int32_t(height));
    VP_FUZZ_CHECK(animation.delays.size() == clip.frames.size());
    // Delays in hundredths, planned over the running total; an animation whose every delay is 0
    // plays at 100 ms a frame.
    std::vector<int32_t> writtenDelays;
    vp::GifDelayPlan plan;
    for (const vp::ClipFrame& frame : clip.frames)
        writtenDelays.push_back(int32_t(plan.nextCs(frame.duration)) * 10);
    const bool allZero =
        std::all_of(writtenDelays.begin(), writtenDelays.end(), [](int32_t d) { return d == 0; });
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < animation.frameCount; ++i) {
        VP_FUZZ_CHECK(animation.delays[size_t(i)] == (allZero ? 100 : writtenDelays[size_t(i)]));
        VP_FUZZ_CHECK(vp::RenderGifFrame(animation, i, pixels));
        // Frame 0 covers the whole screen, so every pixel of every frame is drawn.
        for (size_t at = 3; at < pixels.size(); at += 4)
            VP_FUZZ_CHECK(pixels[at] == 255);
    }
    return 0;
}
