#include "gifmaking/ExportWork.h"

#include "gifmaking/ConvertClip.h"
#include "gifmaking/ExportFile.h"
#include "gifmaking/ExportFrames.h"
#include "gifmaking/ExportImages.h"
#include "gifmaking/ExportProgress.h"
#include "gifmaking/ExportTexts.h"
#include "gifmaking/ExportVideo.h"
#include "gifmaking/SizeTargeting.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <mutex>

namespace vp {

namespace {

struct FormatNames {
    ExportFormat format;
    std::string_view name;
    std::string_view extension;
};

constexpr FormatNames kFormats[] = {
    {ExportFormat::Gif, "gif", ".gif"},    {ExportFormat::Mp4, "mp4", ".mp4"},
    {ExportFormat::WebM, "webm", ".webm"}, {ExportFormat::WebP, "webp", ".webp"},
    {ExportFormat::Apng, "apng", ".png"},
};

// The GIF of the work's frames below the target, through the size loop of a conversion, into a
// new file that becomes the output only when the loop finished.
ExportOutcome exportGif(const ExportJob& job, const ExportFrames& frames) {
    ExportOutcome outcome;
    outcome.frames = frames.count();
    ExportProgress progress(job.onProgress);
    ExportFile file(job.outputPath);
    if (!file.create(outcome.error))
        return outcome;
    std::atomic<uint8_t> neverCancelled{0};
    ConversionJob conversion;
    conversion.clip = &frames.clip;
    conversion.outputPath = file.path();
    conversion.dither = job.dither;
    // Frames from the clip get the position bar a work's GIF has; a GIF's carry it already.
    conversion.timeBar = frames.fromClip;
    conversion.cancel =
        job.cancel != nullptr ? const_cast<std::atomic<uint8_t>*>(job.cancel) : &neverCancelled;
    uint32_t lastWidth = 0, lastHeight = 0;
    int32_t runs = 0;
    const SizeVerdict verdict =
        ConvertToSize(conversion, job.limitBytes, false, [&](const SizeRun& run) {
            ++runs;
            lastWidth = run.boxWidth;
            lastHeight = run.boxHeight;
            // Each run of the loop shrinks the rest: call every run half of what is left.
            progress.report(1.0 - 1.0 / double(1 << std::min(runs, 6)));
        });
    if (job.cancel != nullptr && job.cancel->load() != 0) {
        outcome.cancelled = true;
        outcome.error = ExportText(ExportTextId::Cancelled);
        return outcome;
    }
    if (verdict == SizeVerdict::TooSmall) {
        outcome.error = ExportText(ExportTextId::TooSmall);
        return outcome;
    }
    if (verdict != SizeVerdict::Finished) {
        outcome.error = ExportText(ExportTextId::EncodeFailed, "GIF");
        return outcome;
    }
    outcome.fileBytes = file.bytes();
    if (!file.commit(outcome.error))
        return outcome;
    // The box of the last run bounds the picture; the frames keep their proportions in it.
    const FittedSize fitted =
        lastWidth == 0
            ? FittedSize{float(frames.width), float(frames.height)}
            : FitSize(uint32_t(frames.width), uint32_t(frames.height), lastWidth, lastHeight);
    outcome.width = static_cast<int32_t>(fitted.width);
    outcome.height = static_cast<int32_t>(fitted.height);
    progress.finished();
    return outcome;
}

} // namespace

std::string_view ExportFormatName(ExportFormat format) {
    for (const FormatNames& names : kFormats)
        if (names.format == format)
            return names.name;
    return {};
}

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
    for (const FormatNames& names : kFormats)
        if (names.name == name)
            return names.format;
    return std::nullopt;
}

std::string_view ExportExtension(ExportFormat format) {
    for (const FormatNames& names : kFormats)
        if (names.format == format)
            return names.extension;
    return {};
}

ExportOutcome ExportWork(const ExportJob& job) {
    // The encoders' own chatter would fill the terminal of the program and of the tool; what goes
    // wrong reaches the user through the outcome.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    ExportOutcome outcome;
    ExportFrames frames;
    if (!GatherExportFrames(job.clipPath, job.gifPath, job.cancel, frames, outcome.error,
                            outcome.cancelled))
        return outcome;
    switch (job.format) {
    case ExportFormat::Gif:
        return exportGif(job, frames);
    case ExportFormat::Mp4:
    case ExportFormat::WebM:
        return ExportVideo(job, frames);
    case ExportFormat::WebP:
    case ExportFormat::Apng:
        return ExportImages(job, frames);
    }
    outcome.error = ExportText(ExportTextId::UnknownFormat);
    return outcome;
}

} // namespace vp
