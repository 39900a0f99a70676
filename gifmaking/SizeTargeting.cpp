#include "gifmaking/SizeTargeting.h"

#include "gifmaking/ConvertClip.h"
#include "gifmaking/SizeLoop.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vp {

uint64_t MeasureFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return 0;
    uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

SizeStep CheckGifSize(uint64_t fileBytes, uint64_t limitBytes, uint32_t boxWidth,
                      uint32_t boxHeight) {
    SizeStep step{SizeVerdict::Unmeasurable, boxWidth, boxHeight};
    if (fileBytes == 0)
        return step;
    const uint64_t limit = limitBytes;
    if (fileBytes < limit) {
        step.verdict = SizeVerdict::Finished;
        return step;
    }
    float scale = std::sqrt(static_cast<float>(limit) / static_cast<float>(fileBytes)) * 0.9f;
    step.boxWidth = static_cast<uint32_t>(std::floor(static_cast<float>(boxWidth) * scale));
    step.boxHeight = static_cast<uint32_t>(std::floor(static_cast<float>(boxHeight) * scale));
    // A box without width or height would make an empty picture, and the rule would never end.
    step.verdict =
        step.boxWidth == 0 || step.boxHeight == 0 ? SizeVerdict::TooSmall : SizeVerdict::Shrink;
    return step;
}

SizeStep FirstRunBox(uint32_t frameWidth, uint32_t frameHeight, uint32_t frames) {
    SizeStep step{SizeVerdict::Shrink, frameWidth, frameHeight};
    const uint64_t pixels = uint64_t{frameWidth} * frameHeight * frames;
    if (pixels <= kRunPixelBudget)
        return step;
    const double scale = std::sqrt(double(kRunPixelBudget) / double(pixels));
    // A side of one pixel at least: a run of a box without width would not scale at all.
    step.boxWidth = std::max(1u, static_cast<uint32_t>(std::floor(frameWidth * scale)));
    step.boxHeight = std::max(1u, static_cast<uint32_t>(std::floor(frameHeight * scale)));
    return step;
}

SizeVerdict ConvertToSize(ConversionJob job, uint64_t limitBytes, bool deleteClip,
                          const std::function<void(const SizeRun&)>& onRun) {
    if (job.clip == nullptr || job.clip->frames.empty())
        return SizeVerdict::Unmeasurable;
    std::atomic<uint8_t> done{0}, cancel{0}, written{0};
    std::atomic<float> progress{0};
    std::atomic<ConversionStage> stage{ConversionStage::None};
    if (job.done == nullptr)
        job.done = &done;
    if (job.cancel == nullptr)
        job.cancel = &cancel;
    if (job.written == nullptr)
        job.written = &written;
    if (job.runProgress == nullptr)
        job.runProgress = &progress;
    if (job.runStage == nullptr)
        job.runStage = &stage;
    // Every run clears the cancel flag it is given when it starts, so a cancel raised between the
    // check before a run and that run's start would be lost. Runs therefore get a flag of their
    // own; the caller's is only read: before each run, at each stage change and after each run.
    const std::atomic<uint8_t>* callerCancel = job.cancel;
    std::atomic<uint8_t> runCancel{0};
    job.cancel = &runCancel;
    auto cancelRequested = [callerCancel] {
        return callerCancel->load(std::memory_order_acquire) != 0;
    };
    job.onStage = [&runCancel, cancelRequested,
                   callerOnStage = std::move(job.onStage)](ConversionStage now) {
        if (cancelRequested())
            runCancel.store(1, std::memory_order_release);
        if (callerOnStage)
            callerOnStage(now);
    };

    const ClipFrame& first = job.clip->frames[0];
    SizePlanInput plan;
    plan.frameWidth = static_cast<uint32_t>(std::max(first.width, 0));
    plan.frameHeight = static_cast<uint32_t>(std::max(first.height, 0));
    plan.frames = static_cast<uint32_t>(job.clip->frames.size());
    plan.clipBytes = job.clip->bytes.size();
    plan.limitBytes = limitBytes;
    plan.best = job.best;
    // Every pass writes beside the output under a hidden name; only the finished GIF takes the
    // output's own name.
    SizeLoop loop(plan, job.outputPath);
    job.outputPath = loop.passPath();
    SizeStep step = loop.first();
    for (int32_t run = 1;; ++run) {
        job.targetWidth = loop.targetWidth(step);
        job.targetHeight = loop.targetHeight(step);
        if (cancelRequested()) {
            loop.abandon();
            return SizeVerdict::Shrink;
        }
        auto start = std::chrono::steady_clock::now();
        ConvertClip(job);
        auto elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        if (cancelRequested()) {
            loop.abandon();
            return SizeVerdict::Shrink;
        }
        const SizeStep ran = step;
        step = loop.next(job.written->load(std::memory_order_acquire) != 0, elapsed.count());
        if (onRun)
            onRun(SizeRun{run, ran.boxWidth, ran.boxHeight, loop.lastBytes(), elapsed.count()});
        if (step.verdict == SizeVerdict::Finished && deleteClip) {
            std::error_code error;
            std::filesystem::remove(job.clip->path, error);
        }
        if (step.verdict != SizeVerdict::Shrink)
            return step.verdict;
    }
}

} // namespace vp
