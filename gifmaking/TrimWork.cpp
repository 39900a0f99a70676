/*
 * Cuts a work down to the frames a trim keeps and converts them to a new GIF below a size limit.
 * The frames come from the recorded clip when it loads with at least one frame, otherwise from the
 * work's GIF. Both ways end in a clip held in memory, which the size loop then converts as often
 * as it needs. A failure while gathering the frames returns its reason before any conversion
 * starts.
 */
#include "gifmaking/TrimWork.h"

#include "gifmaking/ConvertClip.h"
#include "gifmaking/GifAnimation.h"
#include "gifmaking/GifDelayPlan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vp {

namespace {

// The stream allocates and may move the buffer until it is closed, and leaves freeing it to its
// user; so the destructor closes first and frees second.
struct MemoryFile {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* file = nullptr;
    ~MemoryFile() {
        if (file != nullptr)
            std::fclose(file);
        std::free(data);
    }
};

} // namespace

// The whole byte block moves over uncut, so the copied records still match it and no picture is
// decoded. An index outside the clip is skipped.
ClipFile KeptFramesOfClip(ClipFile clip, const std::vector<KeptFrame>& kept) {
    ClipFile out;
    out.path = std::move(clip.path);
    out.bytes = std::move(clip.bytes);
    for (const KeptFrame& frame : kept) {
        if (frame.index < 0 || static_cast<size_t>(frame.index) >= clip.frames.size())
            continue;
        ClipFrame record = clip.frames[static_cast<size_t>(frame.index)];
        record.duration = frame.delayMs;
        out.frames.push_back(record);
    }
    return out;
}

std::vector<int32_t> ShownDelaysOfClip(const ClipFile& clip) {
    std::vector<int32_t> delays;
    delays.reserve(clip.frames.size());
    GifDelayPlan plan;
    // The plan answers in hundredths of a second, so 8 becomes 80 ms. Every frame gets one entry,
    // which keeps the indexes equal to the clip's.
    for (const ClipFrame& frame : clip.frames)
        delays.push_back(static_cast<int32_t>(plan.nextCs(frame.duration)) * 10);
    return delays;
}

bool KeptFramesOfGif(GifAnimation& animation, const std::vector<KeptFrame>& kept, ClipFile& clip,
                     const std::atomic<uint8_t>* cancel) {
    clip = ClipFile{};
    try {
        // The records are written by the clip writer itself, into a stream held in memory.
        MemoryFile memory;
        memory.file = open_memstream(&memory.data, &memory.size);
        if (memory.file == nullptr)
            return false;
        // One slot is refilled for each frame, so the store never holds more than one decoded
        // picture.
        FrameStore store(1);
        for (const KeptFrame& frame : kept) {
            if (cancel != nullptr && cancel->load() != 0)
                return false;
            FrameRecord& record = store.frames[0];
            if (!RenderGifFrame(animation, frame.index, record.pixels))
                return false;
            record.width = animation.width;
            record.height = animation.height;
            record.delayMs = frame.delayMs;
            if (!WriteFrameRecord(store, memory.file, 0, ClipPixelFormat::Bgra32))
                return false;
        }
        // Closing flushes the last bytes and settles the data pointer and size, so both are read
        // only afterwards. Even a failed close ends the stream, hence the null on both paths: the
        // destructor must not close it again.
        if (std::fclose(memory.file) != 0) {
            memory.file = nullptr;
            return false;
        }
        memory.file = nullptr;
        LoadClipBytes(std::vector<uint8_t>(memory.data, memory.data + memory.size), clip);
        // Fewer records read back than written would leave the clip out of step with the kept
        // list.
        return clip.frames.size() == kept.size();
    } catch (const std::bad_alloc&) {
        clip = ClipFile{};
        return false;
    }
}

bool LoadTrimSourceClip(const std::string& clipPath, ClipFile& clip) {
    std::error_code error;
    return !clipPath.empty() && std::filesystem::is_regular_file(clipPath, error) &&
           LoadClip(clipPath, clip) && !clip.frames.empty();
}

bool GatherKeptFrames(const TrimJob& job, TrimOutcome& outcome, ClipFile& kept) {
    outcome = TrimOutcome{};
    kept = ClipFile{};
    ClipFile source;
    outcome.fromClip = LoadTrimSourceClip(job.clipPath, source);

    if (outcome.fromClip) {
        // A request the clip cannot meet is refused here; the GIF is tried only when the clip does
        // not load.
        TrimSelection selection = SelectKeptFrames(ShownDelaysOfClip(source), job.request);
        if (!selection.ok()) {
            outcome.error = selection.error;
            return false;
        }
        // The selection ran on the delays as shown, but the conversion gets the recorded ones: a
        // frame recorded at 83 ms goes on with 83. This must happen before the source is moved
        // away below.
        for (KeptFrame& frame : selection.frames)
            frame.delayMs = source.frames[static_cast<size_t>(frame.index)].duration;
        outcome.kept = std::move(selection.frames);
        kept = KeptFramesOfClip(std::move(source), outcome.kept);
        return true;
    }
    GifAnimation animation;
    if (!LoadGif(job.gifPath, 0, 0, 0, 0, animation)) {
        outcome.error = job.gifPath + " is not a readable GIF";
        outcome.unreadable = true;
        return false;
    }
    TrimSelection selection = SelectKeptFrames(FrameDelaysMs(animation), job.request);
    if (!selection.ok()) {
        outcome.error = selection.error;
        return false;
    }
    outcome.kept = std::move(selection.frames);
    if (!KeptFramesOfGif(animation, outcome.kept, kept, job.cancel)) {
        // A cancel and a decoding failure both come back as false, so the flag is read again to
        // tell them apart.
        if (job.cancel != nullptr && job.cancel->load() != 0) {
            outcome.error = "the trim was cancelled";
            outcome.cancelled = true;
            return false;
        }
        outcome.error = "the frames of " + job.gifPath + " cannot be decoded";
        outcome.unreadable = true;
        return false;
    }
    return true;
}

TrimOutcome TrimWork(const TrimJob& job, const std::function<void(const SizeRun&)>& onRun) {
    TrimOutcome outcome;
    ClipFile kept;
    if (!GatherKeptFrames(job, outcome, kept))
        return outcome;
    ConversionJob conversion;
    conversion.clip = &kept;
    conversion.outputPath = job.outputPath;
    conversion.dither = job.dither;
    conversion.best = job.best;
    conversion.timeBar = outcome.fromClip;
    conversion.cancel = job.cancel;
    // The clip must not be deleted: one gathered from a recording still carries the recording's
    // path.
    outcome.verdict = ConvertToSize(conversion, SizeLimitBytes(job.megabytes), false, onRun);
    if (outcome.verdict == SizeVerdict::TooSmall)
        outcome.error = "the GIF cannot be made smaller than the target";
    else if (outcome.verdict == SizeVerdict::Shrink)
        outcome.error = "the trim was cancelled";
    else if (outcome.verdict != SizeVerdict::Finished)
        outcome.error = "the GIF could not be written to " + job.outputPath;
    return outcome;
}

} // namespace vp
