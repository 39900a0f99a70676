// Saving a trim of 300 frames: the kept frames of a 320-frame work decoded from its GIF (or taken
// from its clip) and converted again under the size target, timed once on the real clock. Prints
// the phases, the runs of the size loop and the bytes written. Works in a temporary folder.
#include "gifmaking/GifAnimation.h"
#include "gifmaking/TrimWork.h"
#include "tests/gifmaking/TestFrames.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void printRun(const vp::SizeRun& run) {
    std::printf("  run %d: box %ux%u -> %llu bytes in %.0f ms\n", run.index, run.boxWidth,
                run.boxHeight, static_cast<unsigned long long>(run.fileBytes), run.elapsedMs);
}

} // namespace

int main() {
    constexpr int32_t kWidth = 480, kHeight = 320, kFrames = 320;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vp-trim-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string clipPath = (folder / "work.clip").string();
    const std::string gifPath = (folder / "work.gif").string();

    // A screen whose window keeps moving and whose text changes: a GIF near 3 MB.
    std::vector<vp::testing::Frame> frames;
    for (int32_t t = 0; t < kFrames; ++t)
        frames.push_back(vp::testing::screenFrame(kWidth, kHeight, t % 90));
    if (!vp::testing::writeClip(clipPath, frames, kWidth, kHeight, 100))
        return 1;
    frames.clear();
    vp::ClipFile clip;
    vp::LoadClip(clipPath, clip);
    vp::ConversionJob job;
    job.clip = &clip;
    job.outputPath = gifPath;
    std::printf("make the work's GIF:\n");
    if (vp::ConvertToSize(job, vp::SizeLimitBytes(3), false, printRun) != vp::SizeVerdict::Finished)
        return 1;
    clip = vp::ClipFile{};
    std::printf("work: %d frames %dx%d, GIF %llu bytes\n", kFrames, kWidth, kHeight,
                static_cast<unsigned long long>(vp::MeasureFile(gifPath)));

    // Frames 10 to 309 kept: 300 frames of 100 ms (10 cs in the GIF, so both sources agree).
    vp::TrimJob trim;
    trim.gifPath = gifPath;
    trim.request = {1000, 31000, {}};
    trim.megabytes = 3;

    {
        auto start = std::chrono::steady_clock::now();
        vp::GifAnimation animation;
        vp::LoadGif(gifPath, 0, 0, 0, 0, animation);
        std::vector<vp::KeptFrame> kept;
        for (int32_t i = 10; i < 310; ++i)
            kept.push_back({i, 100});
        vp::ClipFile decoded;
        const bool ok = vp::KeptFramesOfGif(animation, kept, decoded);
        std::printf("decode 300 frames of the GIF into a clip in memory: %.0f ms (%s, %zu bytes)\n",
                    msSince(start), ok ? "ok" : "FAILED", decoded.bytes.size());
    }
    for (const char* source : {"GIF", "clip"}) {
        trim.clipPath = std::string(source) == "clip" ? clipPath : "";
        trim.outputPath = (folder / ("trimmed-from-" + std::string(source) + ".gif")).string();
        std::printf("save from the %s (decode + convert, 3 MB target):\n", source);
        auto start = std::chrono::steady_clock::now();
        vp::TrimOutcome outcome = vp::TrimWork(trim, printRun);
        std::printf("  %s: %zu frames, %.0f ms, %llu bytes\n",
                    outcome.ok() ? "saved" : outcome.error.c_str(), outcome.kept.size(),
                    msSince(start),
                    static_cast<unsigned long long>(vp::MeasureFile(trim.outputPath)));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
