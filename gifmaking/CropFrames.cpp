#include "gifmaking/CropFrames.h"

#include "gifmaking/GifDelayPlan.h"
#include "gifmaking/LzwCoder.h"
#include "gifmaking/RunSignals.h"
#include "gifmaking/WorkerThreads.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vp {

namespace {

// The share of a pixel's largest step to a neighbour that a lossy run may stray from its colour.
constexpr uint32_t kMaskShareHundredths = 25;

// The buffers one coder thread reuses from frame to frame.
struct CropScratch {
    LzwCoder coder;
    std::vector<uint8_t> exact, withHoles, unchanged, other;
    std::vector<uint32_t> tolerances;
};

// How far a lossy run may stray at each pixel of the rectangle: a share of the largest colour
// step to its four neighbours, at most `tolerance`. Near an edge (text, lines) a stray colour
// hides in the step; in a smooth gradient or a flat area, where it would draw streaks, the pixel
// allows next to nothing.
void maskedTolerances(const GifImages& images, const uint8_t* image, const ChangedRect& rect,
                      uint32_t tolerance, std::vector<uint32_t>& out) {
    const int32_t width = images.width, height = images.height;
    out.resize(size_t(rect.width) * size_t(rect.height));
    const uint32_t share = kMaskShareHundredths;
    for (int32_t y = 0; y < rect.height; ++y) {
        const int32_t top = rect.top + y;
        const uint8_t* row = image + size_t(height - 1 - top) * size_t(width);
        const uint8_t* above = top > 0 ? row + width : nullptr;
        const uint8_t* below = top + 1 < height ? row - width : nullptr;
        for (int32_t x = 0; x < rect.width; ++x) {
            const int32_t column = rect.left + x;
            const uint8_t* colour = images.palette[row[column]];
            uint32_t step = 0;
            auto consider = [&](uint8_t index) {
                step = std::max(step, LzwColourDistance(colour, images.palette[index]));
            };
            if (column > 0)
                consider(row[column - 1]);
            if (column + 1 < width)
                consider(row[column + 1]);
            if (above != nullptr)
                consider(above[column]);
            if (below != nullptr)
                consider(below[column]);
            out[size_t(y) * size_t(rect.width) + size_t(x)] =
                uint32_t(std::min<uint64_t>(tolerance, uint64_t(step) * share / 100));
        }
    }
}

// A share of a frame's changes: the rectangle that holds them and which indexes it shows.
struct FramePart {
    ChangedRect rect;
    std::array<uint8_t, 256> uses{};
};

// Where a frame changed, found before any frame is coded, so that the palette can be ordered for
// all of them. Changes far apart (typed text and the position bar) make two parts, shown one
// after the other, where the band of unchanged lines between them would cost more than an image.
struct FrameChange {
    bool any = true;
    std::vector<FramePart> parts;
};

// The least unchanged pixels between two changed parts of a frame for them to become two images,
// and how early the first of the two is shown, alone, at the end of the frame before: the least
// delay viewers keep as it is, taken from the frame before, so the animation's length holds. At
// the frame's own time the whole frame is on the screen.
constexpr uint64_t kSplitGapPixels = 16384;
constexpr uint32_t kFirstPartCs = GifDelayPlan::kLeastCs;

// The rectangle of the changes among the lines [top, end) (from the top), false when none.
bool changedRectIn(const GifImages& images, size_t i, int32_t top, int32_t end, ChangedRect& rect) {
    const int32_t width = images.width, height = images.height;
    const size_t below = size_t(height - end) * size_t(width); // the image is bottom-up
    if (!FindChangedRect(images.images[i - 1].indexes.data() + below,
                         images.images[i].indexes.data() + below, width, end - top, rect))
        return false;
    rect.top += top;
    return true;
}

void findChange(const GifImages& images, size_t i, FrameChange& change) {
    const int32_t width = images.width, height = images.height;
    const uint8_t* image = images.images[i].indexes.data();
    ChangedRect whole{0, 0, width, height};
    if (i > 0 && !changedRectIn(images, i, 0, height, whole)) {
        change.any = false;
        return;
    }
    change.parts.push_back(FramePart{whole, {}});
    if (i > 0 && images.images[i - 1].delayCs >= 2 * kFirstPartCs) {
        // The longest band of unchanged lines inside the rectangle.
        const uint8_t* shown = images.images[i - 1].indexes.data();
        int32_t gapTop = 0, gapLines = 0, run = 0;
        for (int32_t y = whole.top; y < whole.top + whole.height; ++y) {
            const size_t row = size_t(height - 1 - y) * size_t(width) + size_t(whole.left);
            if (std::memcmp(shown + row, image + row, size_t(whole.width)) == 0) {
                if (++run > gapLines) {
                    gapLines = run;
                    gapTop = y - run + 1;
                }
            } else {
                run = 0;
            }
        }
        ChangedRect upper, lower;
        if (uint64_t(gapLines) * uint64_t(whole.width) >= kSplitGapPixels &&
            changedRectIn(images, i, whole.top, gapTop, upper) &&
            changedRectIn(images, i, gapTop + gapLines, whole.top + whole.height, lower)) {
            change.parts[0].rect = upper;
            change.parts.push_back(FramePart{lower, {}});
        }
    }
    for (FramePart& part : change.parts) {
        const ChangedRect& rect = part.rect;
        for (int32_t y = 0; y < rect.height; ++y) {
            const uint8_t* row =
                image + size_t(height - 1 - (rect.top + y)) * size_t(width) + size_t(rect.left);
            for (int32_t x = 0; x < rect.width; ++x)
                part.uses[row[x]] = 1;
        }
    }
}

// The palette's order in the file: the indexes shown by the most changed rectangles first, so that
// a frame of few colours needs only low indexes and starts its codes short. `newIndex` maps the
// images' indexes to the file's.
void orderPalette(const std::vector<FrameChange>& changes, std::array<uint8_t, 256>& newIndex) {
    std::array<uint32_t, 256> frames{};
    for (size_t i = 1; i < changes.size(); ++i)
        for (const FramePart& part : changes[i].parts)
            for (uint32_t index = 0; index < 256; ++index)
                frames[index] += part.uses[index];
    std::array<uint8_t, 256> order;
    for (uint32_t index = 0; index < 256; ++index)
        order[index] = static_cast<uint8_t>(index);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint8_t a, uint8_t b) { return frames[a] > frames[b]; });
    for (uint32_t at = 0; at < 256; ++at)
        newIndex[order[at]] = static_cast<uint8_t>(at);
}

void codePart(const GifImages& images, size_t i, const FramePart& part,
              const std::array<uint8_t, 256>& newIndex, const uint8_t (*palette)[4],
              uint32_t tolerance, CropScratch& scratch, CodedFrame& frame) {
    const int32_t width = images.width, height = images.height;
    const uint8_t* image = images.images[i].indexes.data();
    const uint8_t* shown = i > 0 ? images.images[i - 1].indexes.data() : nullptr;
    const ChangedRect& rect = part.rect;
    // The frame's transparent index is the first one its rectangle does not show.
    uint32_t largest = 0, hole = 256;
    for (uint32_t index = 0; index < 256; ++index) {
        if (part.uses[index] != 0)
            largest = std::max<uint32_t>(largest, newIndex[index]);
    }
    std::array<uint8_t, 256> shownNew{};
    for (uint32_t index = 0; index < 256; ++index)
        shownNew[newIndex[index]] = part.uses[index];
    for (uint32_t index = 0; index < 256 && hole == 256; ++index)
        if (shownNew[index] == 0)
            hole = index;
    frame.left = static_cast<uint16_t>(rect.left);
    frame.top = static_cast<uint16_t>(rect.top);
    frame.width = static_cast<uint16_t>(rect.width);
    frame.height = static_cast<uint16_t>(rect.height);
    const size_t count = size_t(rect.width) * size_t(rect.height);
    scratch.exact.resize(count);
    scratch.withHoles.resize(count);
    scratch.unchanged.resize(count);
    const uint8_t transparent = static_cast<uint8_t>(hole & 255);
    size_t holes = 0;
    for (int32_t y = 0; y < rect.height; ++y) {
        const size_t row = size_t(height - 1 - (rect.top + y)) * size_t(width) + size_t(rect.left);
        const size_t at = size_t(y) * size_t(rect.width);
        for (int32_t x = 0; x < rect.width; ++x) {
            const uint8_t index = newIndex[image[row + size_t(x)]];
            const bool same = shown != nullptr && shown[row + size_t(x)] == image[row + size_t(x)];
            scratch.exact[at + size_t(x)] = index;
            scratch.unchanged[at + size_t(x)] = same ? 1 : 0;
            scratch.withHoles[at + size_t(x)] = same ? transparent : index;
            holes += same ? 1 : 0;
        }
    }
    LzwLossyPixels lossy;
    lossy.palette = palette;
    lossy.trueIndexes = scratch.exact.data();
    lossy.unchanged = scratch.unchanged.data();
    if (tolerance > 0) {
        maskedTolerances(images, image, rect, tolerance, scratch.tolerances);
        lossy.tolerances = scratch.tolerances.data();
    }
    frame.transparent = false;
    frame.data.clear();
    scratch.coder.code(scratch.exact.data(), count, frame.data, &lossy, LzwMinCodeSize(largest));
    if (holes == 0 || hole == 256)
        return;
    scratch.other.clear();
    lossy.transparentIndex = transparent;
    scratch.coder.code(scratch.withHoles.data(), count, scratch.other, &lossy,
                       LzwMinCodeSize(std::max<uint32_t>(largest, hole)));
    if (scratch.other.size() < frame.data.size()) {
        frame.data.swap(scratch.other);
        frame.transparent = true;
        frame.transparentIndex = transparent;
    }
}

void codeFrame(const GifImages& images, size_t i, const FrameChange& change,
               const std::array<uint8_t, 256>& newIndex, const uint8_t (*palette)[4],
               uint32_t tolerance, CropScratch& scratch, std::vector<CodedFrame>& frames) {
    const uint32_t delayCs = images.images[i].delayCs;
    if (!change.any) {
        // Nothing changed: one transparent pixel keeps the frame and its delay.
        frames.resize(1);
        CodedFrame& frame = frames[0];
        frame.delayCs = delayCs;
        frame.left = frame.top = 0;
        frame.width = frame.height = 1;
        frame.transparent = true;
        frame.transparentIndex = 0;
        const uint8_t pixel = 0;
        scratch.coder.code(&pixel, 1, frame.data, nullptr, LzwMinCodeSize(0));
        return;
    }
    frames.resize(change.parts.size());
    for (size_t p = 0; p < frames.size(); ++p) {
        codePart(images, i, change.parts[p], newIndex, palette, tolerance, scratch, frames[p]);
        frames[p].delayCs = p + 1 < frames.size() ? kFirstPartCs : delayCs;
    }
}

// Runs `work(i)` for every frame on `threads` threads, this one among them (which reports the
// progress, when asked to). False when memory ran out or cancel was raised.
template <typename Work>
bool forEachFrame(size_t count, uint32_t threads, Work&& work, std::atomic<float>* progress,
                  const std::atomic<uint8_t>* cancel) {
    std::atomic<size_t> next{0}, done{0};
    std::atomic<bool> failed{false};
    // Runs on helper threads: what it cannot allocate fails the coding, not the process.
    auto loop = [&](bool reportsProgress) {
        try {
            auto scratch = std::make_unique<CropScratch>();
            while (!failed.load(std::memory_order_relaxed) && !cancelled(cancel)) {
                const size_t i = next.fetch_add(1, std::memory_order_relaxed);
                if (i >= count)
                    break;
                work(i, *scratch);
                const size_t finished = done.fetch_add(1, std::memory_order_relaxed) + 1;
                if (reportsProgress)
                    setProgress(progress, float(finished) / float(count));
            }
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
        }
    };
    runOnThreads(threads, loop);
    return !failed.load(std::memory_order_relaxed) && !cancelled(cancel) &&
           done.load(std::memory_order_relaxed) == count;
}

bool cropOnThreads(const GifImages& images, const CropOptions& options, CodedGif& out,
                   std::atomic<float>* progress, const std::atomic<uint8_t>* cancel) {
    const size_t count = images.images.size();
    const size_t pixels = size_t(images.width) * size_t(images.height);
    if (images.width <= 0 || images.height <= 0 || images.width > 65535 || images.height > 65535 ||
        count == 0)
        return false;
    for (const GifImage& image : images.images)
        if (image.indexes.size() != pixels)
            return false;
    out.width = images.width;
    out.height = images.height;
    out.frames.clear();
    const uint32_t threads = workerThreads(options.threads);

    std::vector<FrameChange> changes(count);
    if (!forEachFrame(
            count, threads, [&](size_t i, CropScratch&) { findChange(images, i, changes[i]); },
            nullptr, cancel))
        return false;
    std::array<uint8_t, 256> newIndex;
    orderPalette(changes, newIndex);
    for (uint32_t index = 0; index < 256; ++index)
        std::memcpy(out.palette[newIndex[index]], images.palette[index], 4);
    std::vector<std::vector<CodedFrame>> frames(count);
    if (!forEachFrame(
            count, threads,
            [&](size_t i, CropScratch& scratch) {
                codeFrame(images, i, changes[i], newIndex, out.palette, options.lossyTolerance,
                          scratch, frames[i]);
            },
            progress, cancel))
        return false;
    for (std::vector<CodedFrame>& parts : frames) {
        if (parts.size() > 1) // its first part is shown early, in the time of the frame before
            out.frames.back().delayCs -= kFirstPartCs;
        for (CodedFrame& part : parts)
            out.frames.push_back(std::move(part));
    }
    return true;
}

} // namespace

bool FindChangedRect(const uint8_t* shown, const uint8_t* image, int32_t width, int32_t height,
                     ChangedRect& rect) {
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t y = 0; y < height; ++y) { // from the top line
        const size_t row = size_t(height - 1 - y) * size_t(width);
        const uint8_t* a = shown + row;
        const uint8_t* b = image + row;
        if (std::memcmp(a, b, size_t(width)) == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        int32_t first = 0;
        while (a[first] == b[first])
            ++first;
        int32_t last = width - 1;
        while (a[last] == b[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0)
        return false;
    rect = ChangedRect{left, top, right - left + 1, bottom - top + 1};
    return true;
}

bool CropFrames(const GifImages& images, const CropOptions& options, CodedGif& out,
                std::atomic<float>* progress, const std::atomic<uint8_t>* cancel) {
    try {
        return cropOnThreads(images, options, out, progress, cancel);
    } catch (...) {
        return false; // the frame table could not be made; no coder was started
    }
}

} // namespace vp
