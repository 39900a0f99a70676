#include "gifmaking/ConvertClip.h"

#include "gifmaking/ClipDamage.h"
#include "gifmaking/CodedGif.h"
#include "gifmaking/ColourHistogram.h"
#include "gifmaking/ColourPlanes.h"
#include "gifmaking/CropFrames.h"
#include "gifmaking/GifDelayPlan.h"
#include "gifmaking/GifWriter.h"
#include "gifmaking/NearestColour.h"
#include "gifmaking/RunSignals.h"
#include "gifmaking/SizePlanner.h"
#include "gifmaking/WorkerThreads.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace vp {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// The k-means rounds that move the careful GIF's palette to the centres of its colours.
constexpr int kRefinementRounds = 3;

template <typename T> void store(std::atomic<T>* target, T value) {
    if (target != nullptr)
        target->store(value, std::memory_order_release);
}

void setStage(const ConversionJob& job, ConversionStage stage) {
    if (job.runStage != nullptr)
        job.runStage->store(stage, std::memory_order_release);
    if (job.onStage)
        job.onStage(stage);
}

// One channel of colour c drawn over p with alpha a, in single precision, cut toward zero.
uint8_t blendChannel(uint32_t c, uint32_t p, float a) {
    float value =
        255.0f * (a * static_cast<float>(c) / 255.0f + (1.0f - a) * static_cast<float>(p) / 255.0f);
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

FittedSize FitSize(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight) {
    float w = static_cast<float>(width), h = static_cast<float>(height);
    float tw = static_cast<float>(boxWidth), th = static_cast<float>(boxHeight);
    if (tw < w) {
        h = h * (tw / w);
        w = tw;
    }
    if (th < h) {
        w = w * (th / h);
        h = th;
    }
    return {w, h};
}

void DrawTimeBar(uint8_t* pixels, int32_t width, int32_t height, uint32_t index, uint32_t count) {
    if (width <= 0 || height <= 0 || count == 0)
        return;
    // Black at alpha 127 over every value a channel can have.
    static const auto darkened = [] {
        std::array<uint8_t, 256> table{};
        const float alpha = 127 * (1.0f / 255);
        for (uint32_t p = 0; p < 256; ++p)
            table[p] = blendChannel(0, p, alpha);
        return table;
    }();
    auto rowAt = [&](int32_t y) { // y counted from the top line
        return pixels + size_t(height - 1 - y) * size_t(width) * 4;
    };
    for (int32_t y = std::max(height - 5, 0); y <= height - 1; ++y) {
        uint8_t* row = rowAt(y);
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = row + size_t(x) * 4;
            pixel[0] = darkened[pixel[0]];
            pixel[1] = darkened[pixel[1]];
            pixel[2] = darkened[pixel[2]];
            pixel[3] = 255;
        }
    }
    uint32_t span = index * static_cast<uint32_t>(width);
    auto barWidth = static_cast<int32_t>(static_cast<float>(span) / static_cast<float>(count));
    barWidth = std::min(barWidth, width);
    for (int32_t y = std::max(height - 4, 0); y <= height - 2; ++y) {
        uint8_t* row = rowAt(y);
        for (int32_t x = 0; x < barWidth; ++x)
            std::memcpy(row + size_t(x) * 4, &kOpaqueWhite, 4);
    }
}

// The scaler works on the three colour planes as separate grey pictures, so no colour-space
// conversion touches the values: only the filter does.
FrameScaler::FrameScaler(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight)
    : m_fromWidth(fromWidth), m_fromHeight(fromHeight), m_toWidth(toWidth), m_toHeight(toHeight) {
    // The buffers first: should they throw, no context is left behind without its destructor.
    m_planesIn.resize(size_t(fromWidth) * size_t(fromHeight) * 3);
    m_planesOut.resize(size_t(toWidth) * size_t(toHeight) * 3);
    m_context =
        sws_getContext(fromWidth, fromHeight, AV_PIX_FMT_GRAY8, toWidth, toHeight, AV_PIX_FMT_GRAY8,
                       SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
}

FrameScaler::~FrameScaler() {
    sws_freeContext(m_context);
}

void FrameScaler::scale(const uint8_t* from, uint8_t* to) {
    const size_t inPlane = size_t(m_fromWidth) * size_t(m_fromHeight);
    const size_t outPlane = size_t(m_toWidth) * size_t(m_toHeight);
    uint8_t* in = m_planesIn.data();
    SplitPlanes(from, inPlane, in, in + inPlane, in + 2 * inPlane);
    for (int plane = 0; plane < 3; ++plane) {
        const uint8_t* source[4] = {in + plane * inPlane, nullptr, nullptr, nullptr};
        int sourceStride[4] = {m_fromWidth, 0, 0, 0};
        uint8_t* target[4] = {m_planesOut.data() + plane * outPlane, nullptr, nullptr, nullptr};
        int targetStride[4] = {m_toWidth, 0, 0, 0};
        sws_scale(m_context, source, sourceStride, 0, m_fromHeight, target, targetStride);
    }
    const uint8_t* out = m_planesOut.data();
    MergePlanes(out, out + outPlane, out + 2 * outPlane, outPlane, to);
}

void DitherFrame(const uint8_t* pixels, int32_t width, int32_t height,
                 const uint8_t (&palette)[256][4], uint8_t* indexes, NearestColour& nearest) {
    // Errors of the current and the next line, three channels, one spare pixel on each side.
    std::vector<int32_t> errors(size_t(width + 2) * 3 * 2, 0);
    int32_t* current = errors.data();
    int32_t* next = current + size_t(width + 2) * 3;
    for (int32_t y = 0; y < height; ++y) { // from the top line down
        const size_t row = size_t(height - 1 - y) * size_t(width);
        std::fill(next, next + size_t(width + 2) * 3, 0);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = pixels + (row + size_t(x)) * 4;
            int32_t* here = current + size_t(x + 1) * 3;
            int blue = std::clamp(pixel[0] + here[0], 0, 255);
            int green = std::clamp(pixel[1] + here[1], 0, 255);
            int red = std::clamp(pixel[2] + here[2], 0, 255);
            uint8_t index = nearest.find(red, green, blue);
            indexes[row + size_t(x)] = index;
            int error[3] = {blue - palette[index][0], green - palette[index][1],
                            red - palette[index][2]};
            int32_t* below = next + size_t(x + 1) * 3;
            for (int c = 0; c < 3; ++c) {
                here[3 + c] += error[c] * 7 / 16;
                below[c - 3] += error[c] * 2 / 16;
                below[c] += error[c] * 4 / 16;
                below[c + 3] += error[c] * 1 / 16;
            }
        }
        std::swap(current, next);
    }
}

void DitherFrame(const uint8_t* pixels, int32_t width, int32_t height,
                 const uint8_t (&palette)[256][4], uint32_t count, uint8_t* indexes) {
    NearestColour nearest(palette, std::min<uint32_t>(count, 255));
    DitherFrame(pixels, width, height, palette, indexes, nearest);
}

namespace {

// `map` gives the index of a colour 0xRRGGBB; it is asked once per run of one colour.
template <typename Map>
void mapOneFrame(const uint8_t* pixels, size_t pixelCount, Map&& map, uint8_t* indexes) {
    uint32_t previous = 0;
    std::memcpy(&previous, pixels, 4);
    previous = ~previous; // anything but the first pixel
    uint8_t previousIndex = 0;
    for (size_t i = 0; i < pixelCount; ++i) {
        uint32_t colour;
        std::memcpy(&colour, pixels + i * 4, 4);
        colour &= 0xFFFFFF;
        if (colour != previous) {
            previous = colour;
            previousIndex = map(colour);
        }
        indexes[i] = previousIndex;
    }
}

} // namespace

namespace {

bool mapFramesOnThreads(MappingJob& job) {
    GifImages& output = *job.output;
    uint32_t count = 0;
    std::optional<OctreeQuantizer::MapTable> table;
    if (job.histogram != nullptr) {
        // A median cut of the frames' colours, moved by k-means to the centres of the colours
        // nearest each entry.
        count = job.histogram->medianCut(output.palette, 255);
        job.histogram->refine(output.palette, count, kRefinementRounds);
    } else {
        // Leaf numbering is the same on every call, so one palette serves all frames.
        const_cast<OctreeQuantizer*>(job.quantizer)->GetPalette(output.palette, count);
        count = std::min<uint32_t>(count, 255);
        table.emplace(*job.quantizer);
    }
    output.palette[255][0] = output.palette[255][1] = output.palette[255][2] = 255;
    output.palette[255][3] = 0;

    const uint32_t end = std::min<uint32_t>(job.end, static_cast<uint32_t>(output.images.size()));
    const size_t pixelCount = size_t(job.width) * size_t(job.height);
    std::atomic<uint32_t> nextFrame{job.first};
    std::atomic<uint32_t> mapped{0};
    std::atomic<bool> failed{false};

    // Runs on helper threads: whatever it cannot allocate ends the mapping instead of the process.
    auto mapLoop = [&](bool reportsProgress) {
        try {
            // A refined palette has left the octree's leaves: its colours are found by search.
            std::unique_ptr<NearestColour> nearest;
            if (job.dither || job.histogram != nullptr)
                nearest = std::make_unique<NearestColour>(output.palette, count);
            std::function<bool(uint32_t, uint8_t*)> source;
            std::vector<uint8_t> buffer;
            if (job.makeFrameSource) {
                source = job.makeFrameSource();
                buffer.resize(pixelCount * 4);
            }
            while (!cancelled(job.cancel) && !failed.load(std::memory_order_relaxed)) {
                uint32_t i = nextFrame.fetch_add(1, std::memory_order_relaxed);
                if (i >= end)
                    break;
                if (source && !source(i, buffer.data())) {
                    failed.store(true, std::memory_order_relaxed);
                    break;
                }
                const uint8_t* frame = source ? buffer.data() : (*job.frames)[i];
                std::vector<uint8_t> indexes(pixelCount);
                if (job.dither)
                    DitherFrame(frame, job.width, job.height, output.palette, indexes.data(),
                                *nearest);
                else if (job.histogram != nullptr)
                    mapOneFrame(
                        frame, pixelCount,
                        [&](uint32_t colour) {
                            return nearest->find(int(colour >> 16), int((colour >> 8) & 0xFF),
                                                 int(colour & 0xFF));
                        },
                        indexes.data());
                else
                    mapOneFrame(
                        frame, pixelCount, [&](uint32_t colour) { return table->map(colour); },
                        indexes.data());
                output.images[i].indexes = std::move(indexes);
                uint32_t done = mapped.fetch_add(1, std::memory_order_relaxed) + 1;
                if (reportsProgress)
                    setProgress(job.progress, static_cast<float>(done) / static_cast<float>(end));
                std::this_thread::yield(); // leave room for the user interface between frames
            }
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
        }
    };

    runOnThreads(workerThreads(job.threads), mapLoop);
    if (end > 0)
        setProgress(job.progress, static_cast<float>(mapped.load()) / static_cast<float>(end));
    return !failed.load(std::memory_order_relaxed);
}

} // namespace

bool MapFrames(MappingJob& job) {
    try {
        return mapFramesOnThreads(job);
    } catch (...) {
        return false; // the palette or the lookup table could not be made; no thread was started
    }
}

bool DropUnchangedPixels(GifImages& images, std::atomic<float>* progress,
                         const std::atomic<uint8_t>* cancel) {
    const size_t count = images.images.size();
    if (count == 0)
        return true;
    std::vector<uint8_t> shown; // the last index shown per pixel
    try {
        shown = images.images[0].indexes;
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 1; i < count; ++i) {
        if (cancelled(cancel))
            return false;
        setProgress(progress, static_cast<float>(i) / static_cast<float>(count));
        GifImage& image = images.images[i];
        image.transparent = true;
        const size_t pixels = std::min(image.indexes.size(), shown.size());
        uint8_t* indexes = image.indexes.data();
        uint8_t* last = shown.data();
        for (size_t p = 0; p < pixels; ++p) {
            uint8_t index = indexes[p];
            indexes[p] = index == last[p] ? uint8_t{255} : index;
            last[p] = index;
        }
    }
    setProgress(progress, 0.0f);
    return true;
}

namespace {

// One block for all prepared frames of a run, left uninitialised (every byte is written before it
// is read) and backed by huge pages where the system allows, which saves most page faults. It is
// a mapping of its own, never heap memory: the huge-page advice would stay on the heap's pages
// after the run and make every later small block there cost a whole huge page, and the heap could
// keep the block's pages after it is freed.
class PixelArena {
public:
    explicit PixelArena(size_t bytes) {
        if (bytes == 0)
            return;
        constexpr size_t kHugePage = size_t{2} << 20;
        m_bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        // One huge page more than needed, so that the block can start on a huge-page boundary;
        // the unused head and tail are given back at once.
        const size_t mappedBytes = m_bytes + kHugePage;
        void* mapped = ::mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        const auto start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start)
            ::munmap(mapped, aligned - start);
        if (const size_t tail = start + mappedBytes - (aligned + m_bytes); tail > 0)
            ::munmap(reinterpret_cast<void*>(aligned + m_bytes), tail);
        m_data = reinterpret_cast<uint8_t*>(aligned);
        ::madvise(m_data, m_bytes, MADV_HUGEPAGE);
    }
    ~PixelArena() { release(); }
    PixelArena(const PixelArena&) = delete;
    PixelArena& operator=(const PixelArena&) = delete;
    uint8_t* data() const { return m_data; }
    void release() {
        if (m_data != nullptr)
            ::munmap(m_data, m_bytes);
        m_data = nullptr;
    }

private:
    uint8_t* m_data = nullptr;
    size_t m_bytes = 0;
};

// The slots the careful GIF's frames take turns in on their way to the quantiser.
// The slots take at most kBestRingBytes together, and there are never fewer than two.
constexpr uint32_t kPreparedSlots = 16;

// How far a frame of stage 1 has come, told by a helper to the conversion thread.
enum FrameState : uint8_t { kPending = 0, kPrepared = 1, kFailed = 2 };

// Decodes frame i of a clip, gives it its bar (when asked) and scales it into a buffer of the
// output size: one per thread, which keeps its decode and scale buffers between frames.
class FramePreparer {
public:
    FramePreparer(const ClipFile& clip, int32_t width, int32_t height, int32_t outWidth,
                  int32_t outHeight, bool timeBar)
        : m_clip(clip), m_width(width), m_height(height), m_timeBar(timeBar),
          m_frameBytes(size_t(width) * size_t(height) * 4),
          m_scaling(outWidth != width || outHeight != height) {
        if (m_scaling) {
            m_recorded.reset(new uint8_t[m_frameBytes]);
            m_scaler = std::make_unique<FrameScaler>(width, height, outWidth, outHeight);
        }
    }
    // Returns whether the record decoded to the length it claims (short ones are filled black).
    bool prepare(uint32_t i, uint8_t* out) {
        uint8_t* frame = m_scaling ? m_recorded.get() : out;
        bool damaged = false;
        int64_t decoded =
            DecodeFrameInto(m_clip, int32_t(i), frame, m_frameBytes, m_scratch, &damaged);
        // A damaged record may decode short: the missing pixels are black.
        for (size_t at = size_t(std::max<int64_t>(decoded, 0)) / 4 * 4; at < m_frameBytes; at += 4)
            std::memcpy(frame + at, &kOpaqueBlack, 4);
        if (m_timeBar)
            DrawTimeBar(frame, m_width, m_height, i, uint32_t(m_clip.frames.size()));
        if (m_scaling)
            m_scaler->scale(frame, out);
        return !damaged;
    }

private:
    const ClipFile& m_clip;
    int32_t m_width, m_height;
    bool m_timeBar;
    size_t m_frameBytes;
    bool m_scaling;
    std::vector<uint8_t> m_scratch;
    std::unique_ptr<uint8_t[]> m_recorded;
    std::unique_ptr<FrameScaler> m_scaler;
};

// Stage 1: every frame decoded, given its bar (when asked) and scaled into its slot of `slots`, and
// added to the quantiser in frame order. Decoding and scaling run on helper threads ahead of the
// quantiser, which must see the frames one after the other. With `ringSlots` above 0 the frames
// take turns in that many slots (frame i waits until frame i - ringSlots is in the quantiser), so
// that not all of them need be held at once. With `histogram`, the helpers count the frames'
// colours into histograms of their own, merged at the end, and the quantiser is left empty.
// False when memory or threads ran out.
// Damaged
// records are reported from this thread once the helpers are done, in frame order.
bool prepareFrames(const ClipFile& clip, int32_t width, int32_t height, int32_t outWidth,
                   int32_t outHeight, bool timeBar, uint8_t* slots, uint32_t ringSlots,
                   OctreeQuantizer& quantizer, ColourHistogram* histogram,
                   std::atomic<float>* progress) {
    const uint32_t n = static_cast<uint32_t>(clip.frames.size());
    const bool scaling = outWidth != width || outHeight != height;
    if (scaling && !FrameScaler(width, height, outWidth, outHeight).valid())
        return false;
    const size_t outFrameBytes = size_t(outWidth) * size_t(outHeight) * 4;
    auto slotOf = [&](uint32_t i) {
        return slots + outFrameBytes * (ringSlots > 0 ? i % ringSlots : i);
    };
    std::unique_ptr<std::atomic<uint8_t>[]> state(new std::atomic<uint8_t>[n]);
    for (uint32_t i = 0; i < n; ++i)
        state[i].store(kPending, std::memory_order_relaxed);
    // Written by the helper that decodes the frame, read here after the helpers have ended.
    std::unique_ptr<bool[]> damaged(new bool[n]());
    std::atomic<uint32_t> next{0};
    std::atomic<bool> failed{false};
    // How many frames the quantiser has taken; n once the stage is over either way, so that no
    // helper waits for a slot for ever.
    std::atomic<uint32_t> added{0};

    auto publish = [&](uint32_t i, FrameState value) {
        state[i].store(value, std::memory_order_release);
        state[i].notify_one();
    };
    // Runs on helper threads: whatever it cannot allocate fails the stage instead of the process.
    auto prepare = [&](ColourHistogram* counted) {
        uint32_t claimed = n; // the frame in hand, n for none
        try {
            FramePreparer preparer(clip, width, height, outWidth, outHeight, timeBar);
            while (!failed.load(std::memory_order_relaxed)) {
                claimed = next.fetch_add(1, std::memory_order_relaxed);
                if (claimed >= n)
                    break;
                const uint32_t i = claimed;
                if (ringSlots > 0 && i >= ringSlots)
                    for (uint32_t seen = added.load(std::memory_order_acquire);
                         seen + ringSlots <= i; seen = added.load(std::memory_order_acquire))
                        added.wait(seen, std::memory_order_acquire);
                damaged[i] = !preparer.prepare(i, slotOf(i));
                if (counted != nullptr)
                    counted->add(slotOf(i), size_t(outWidth) * size_t(outHeight));
                claimed = n;
                publish(i, kPrepared);
            }
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
            if (claimed < n)
                publish(claimed, kFailed);
        }
        // Once the stage has failed, the frames nobody took are marked, so the conversion thread
        // never waits for a frame that no helper prepares.
        if (failed.load(std::memory_order_relaxed))
            for (uint32_t i = next.fetch_add(1, std::memory_order_relaxed); i < n;
                 i = next.fetch_add(1, std::memory_order_relaxed))
                publish(i, kFailed);
    };
    uint32_t helperCount = std::min(workerThreads(0), n);
    if (ringSlots > 0) // each helper holds whole recorded frames: their number bounds the memory
        helperCount = std::min({helperCount, ringSlots, kBestStreamingThreads});
    std::vector<std::thread> helpers;
    std::vector<std::unique_ptr<ColourHistogram>> counts;
    try {
        helpers.reserve(helperCount);
        if (histogram != nullptr)
            for (uint32_t t = 0; t < helperCount; ++t)
                counts.push_back(std::make_unique<ColourHistogram>());
        for (uint32_t t = 0; t < helperCount; ++t)
            helpers.emplace_back(prepare, histogram != nullptr ? counts[t].get() : nullptr);
    } catch (...) {
        // Fewer helpers, or none: then this thread prepares each frame in turn.
    }
    auto reportDamage = [&] {
        for (uint32_t i = 0; i < n; ++i)
            if (damaged[i])
                ReportClipDamage(ClipDamage::DecodedLength);
    };
    if (helpers.empty()) {
        // No helper: this thread prepares and adds each frame in turn.
        bool ok = true;
        try {
            FramePreparer preparer(clip, width, height, outWidth, outHeight, timeBar);
            for (uint32_t i = 0; i < n; ++i) {
                damaged[i] = !preparer.prepare(i, slotOf(i));
                if (histogram != nullptr)
                    histogram->add(slotOf(i), size_t(outWidth) * size_t(outHeight));
                else
                    quantizer.AddImage(slotOf(i), outHeight, outWidth);
                setProgress(progress, static_cast<float>(i) / static_cast<float>(n));
            }
        } catch (...) {
            ok = false;
        }
        reportDamage();
        return ok;
    }
    bool ok = true;
    try {
        for (uint32_t i = 0; ok && i < n; ++i) {
            state[i].wait(kPending, std::memory_order_acquire);
            ok = state[i].load(std::memory_order_acquire) == kPrepared;
            if (ok) {
                if (histogram == nullptr)
                    quantizer.AddImage(slotOf(i), outHeight, outWidth);
                added.store(i + 1, std::memory_order_release);
                added.notify_all();
                setProgress(progress, static_cast<float>(i) / static_cast<float>(n));
            }
        }
    } catch (...) {
        ok = false;
    }
    if (!ok)
        failed.store(true, std::memory_order_relaxed); // the helpers stop at their next frame
    added.store(n, std::memory_order_release);
    added.notify_all();
    for (std::thread& helper : helpers)
        helper.join();
    reportDamage();
    for (size_t t = 0; t < helpers.size() && t < counts.size(); ++t)
        histogram->merge(*counts[t]);
    return ok && !failed.load(std::memory_order_relaxed);
}

// The bytes the pixels a record claims (width x height) take in it before packing.
uint64_t recordedBytes(const ClipFrame& frame) {
    const uint64_t perPixel = frame.format == static_cast<uint32_t>(ClipPixelFormat::Rgb15) ? 2 : 4;
    return uint64_t(uint32_t(frame.width)) * uint64_t(uint32_t(frame.height)) * perPixel;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Opens the file the GIF is written into: a file without a name in the output's folder, so that
// a run that is killed leaves nothing behind, or "<output>.part" where the file system has no
// nameless files. The file's permissions follow the user's umask.
std::FILE* openUnnamedOutput(const std::string& outputPath, const std::string& partPath,
                             bool& named) {
    const size_t slash = outputPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : outputPath.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    named = fd < 0;
    if (named)
        fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        if (named)
            ::unlink(partPath.c_str());
    }
    return file;
}

// Puts the complete GIF on the disk and gives it the output's name, replacing the earlier GIF in
// one step. `named` says whether the file already is "<output>.part" (it is too once linked).
bool publishOutput(std::FILE* file, const std::string& outputPath, const std::string& partPath,
                   bool& named) {
    bool ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    if (ok && !named) {
        const std::string self = "/proc/self/fd/" + std::to_string(::fileno(file));
        // A ".part" of a run that was killed while it used one is in the way: it is stale.
        ok = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, partPath.c_str(), AT_SYMLINK_FOLLOW) == 0;
        if (!ok && errno == EEXIST && ::unlink(partPath.c_str()) == 0)
            ok = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, partPath.c_str(), AT_SYMLINK_FOLLOW) ==
                 0;
        named = ok;
    }
    ok = std::fclose(file) == 0 && ok;
    return ok && std::rename(partPath.c_str(), outputPath.c_str()) == 0;
}

// The careful GIF's last stages: the images cropped and coded (their whole-screen indexes freed
// once all are coded), then written.
bool writeCroppedGif(const ConversionJob& job, GifImages& images, std::FILE* file) {
    CodedGif coded;
    CropOptions options;
    options.lossyTolerance = job.lossyTolerance;
    bool ok = CropFrames(images, options, coded, job.runProgress, job.cancel);
    images.images.clear();
    if (ok) {
        setStage(job, ConversionStage::SaveGif);
        ok = WriteCodedGif(coded, file, job.runProgress, job.cancel);
    }
    return ok;
}

// The run itself; ConvertClip turns what it throws (memory or threads ran out on this thread)
// into a failed run. `partPath` and `partCreated` tell the caller what to clean up.
bool convertRun(const ConversionJob& job, std::string& partPath, bool& partCreated) {
    const ClipFile& clip = *job.clip;
    const uint32_t n = static_cast<uint32_t>(clip.frames.size());
    const int32_t width = n > 0 ? clip.frames[0].width : 0;
    const int32_t height = n > 0 ? clip.frames[0].height : 0;
    // A GIF holds at most 65535 x 65535 pixels, and frame 0's record must be able to hold the
    // pixels it claims: anything else is a damaged record, whose size would only cost memory.
    bool usable = width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
                  recordedBytes(clip.frames[0]) <= MaxUnpackedBytes(clip.frames[0].packedLength);
    int32_t outWidth = 0, outHeight = 0;
    if (usable) {
        FittedSize fitted = FitSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    job.targetWidth != 0 ? job.targetWidth : uint32_t(width),
                                    job.targetWidth != 0 ? job.targetHeight : uint32_t(height));
        outWidth = static_cast<int32_t>(fitted.width);
        outHeight = static_cast<int32_t>(fitted.height);
        usable = outWidth > 0 && outHeight > 0;
    }

    OctreeQuantizer quantizer;
    const size_t outFrameBytes = size_t(outWidth) * size_t(outHeight) * 4;
    // The careful GIF keeps its prepared frames only while they are few: otherwise they take
    // turns in a few slots on their way to the quantiser and are prepared again for the mapping,
    // so a pass holds one byte per pixel.
    const bool streaming = job.best && outFrameBytes * n > kBestKeptFramesBytes;
    const uint32_t ringSlots =
        streaming ? std::min<uint32_t>(n, uint32_t(std::clamp<uint64_t>(
                                              kBestRingBytes / std::max<size_t>(outFrameBytes, 1),
                                              2, kPreparedSlots)))
                  : 0;
    // The careful GIF refines its palette over the frames' colours.
    std::unique_ptr<ColourHistogram> histogram(job.best && job.refinePalette ? new ColourHistogram
                                                                             : nullptr);
    PixelArena arena(usable ? outFrameBytes * (ringSlots > 0 ? ringSlots : n) : 0);
    usable = usable && (n == 0 || arena.data() != nullptr);
    std::vector<const uint8_t*> prepared(usable && ringSlots == 0 ? n : 0);
    for (uint32_t i = 0; i < prepared.size(); ++i)
        prepared[i] = arena.data() + outFrameBytes * i;
    if (usable)
        usable = prepareFrames(clip, width, height, outWidth, outHeight, job.timeBar, arena.data(),
                               ringSlots, quantizer, histogram.get(), job.runProgress);
    if (ringSlots > 0)
        arena.release();

    setStage(job, ConversionStage::MatchColours);
    setProgress(job.runProgress, 0.0f);
    GifImages images;
    images.width = outWidth;
    images.height = outHeight;
    images.images.resize(usable ? n : 0);
    if (usable) {
        MappingJob mapping;
        mapping.frames = &prepared;
        if (ringSlots > 0)
            mapping.makeFrameSource = [&clip, width, height, outWidth, outHeight, &job] {
                auto preparer = std::make_shared<FramePreparer>(clip, width, height, outWidth,
                                                                outHeight, job.timeBar);
                // Damage was reported when the frames were prepared the first time.
                return [preparer](uint32_t i, uint8_t* out) {
                    preparer->prepare(i, out);
                    return true;
                };
            };
        mapping.output = &images;
        mapping.quantizer = &quantizer;
        mapping.dither = job.dither;
        mapping.histogram = histogram.get();
        mapping.cancel = job.cancel;
        mapping.progress = job.runProgress;
        mapping.first = 0;
        mapping.end = n;
        mapping.width = outWidth;
        mapping.height = outHeight;
        if (ringSlots > 0)
            mapping.threads = kBestStreamingThreads; // each prepares whole recorded frames again
        bool mapped = false;
        std::thread worker;
        try {
            worker = std::thread([&] { mapped = MapFrames(mapping); });
        } catch (...) {
            // No thread to spare: this thread maps.
        }
        if (worker.joinable())
            worker.join();
        else
            mapped = MapFrames(mapping);
        usable = mapped;
    }
    prepared.clear();
    arena.release();
    quantizer.Release();

    // The file gets the output's name only when it is complete, so a cancelled, failed or killed
    // run leaves the earlier GIF as it was.
    if (!usable || cancelled(job.cancel))
        return false;
    partPath = job.outputPath + ".part";
    std::unique_ptr<std::FILE, FileCloser> file(
        openUnnamedOutput(job.outputPath, partPath, partCreated));
    if (file == nullptr)
        return false;
    setStage(job, ConversionStage::Minimise);
    setProgress(job.runProgress, 0.0f);
    GifDelayPlan delays;
    for (uint32_t i = 0; i < n; ++i)
        images.images[i].delayCs = delays.nextCs(clip.frames[i].duration);
    bool ok = job.best ? writeCroppedGif(job, images, file.get())
                       : DropUnchangedPixels(images, job.runProgress, job.cancel);
    if (ok && !job.best) {
        setStage(job, ConversionStage::SaveGif);
        ok = WriteGif(images, file.get(), job.runProgress, job.cancel);
    }
    if (!ok)
        return false;
    ok = publishOutput(file.release(), job.outputPath, partPath, partCreated);
    if (ok)
        partCreated = false;
    return ok;
}

} // namespace

int ConvertClip(ConversionJob job) {
    store<uint8_t>(job.done, 0);
    store<uint8_t>(job.written, 0);
    bool written = false;
    std::string partPath;
    bool partCreated = false;
    try {
        setStage(job, ConversionStage::PrepareFrames);
        setProgress(job.runProgress, 0.0f);
        written = convertRun(job, partPath, partCreated);
    } catch (...) {
        // Memory or a thread could not be had on this thread: the run fails like one whose file
        // cannot be written. Helper threads catch their own failures and have ended by now.
        written = false;
    }
    if (partCreated)
        ::unlink(partPath.c_str());
    store<uint8_t>(job.written, written ? 1 : 0);
    store<uint8_t>(job.done, 1);
    return 0;
}

} // namespace vp
