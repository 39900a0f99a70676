// The clip-to-GIF conversion of one run: every frame gets the playback-position bar, is scaled into
// the bounding box when asked, feeds one octree palette for the whole animation, is mapped to 8-bit
// indexes on a worker, loses the pixels that did not change since the previous frame to the
// transparent index 255, and the images are written as one GIF89a file. ConvertClip is the body of
// the conversion thread; the helpers are public so tests and benchmarks can reach the hot loops.
#pragma once

#include "gifmaking/ConversionJob.h"
#include "gifmaking/GifImages.h"
#include "gifmaking/OctreeQuantizer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

struct SwsContext;

namespace vp {

class ColourHistogram;
class NearestColour;

struct FittedSize {
    float width = 0;
    float height = 0;
};

// The frame size W x H shrunk into the box (tw, th), keeping its proportions; never enlarged.
// Single precision; callers cut the result toward zero.
FittedSize FitSize(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight);

// Darkens the bottom five lines and paints the white position bar of frame `index` of `count`
// into a 32-bit bottom-up buffer of width x height pixels.
void DrawTimeBar(uint8_t* pixels, int32_t width, int32_t height, uint32_t index, uint32_t count);

// Scales 32-bit frames with bicubic filtering, averaging the covered input area when shrinking;
// every output pixel has its fourth byte 255. One per run, used from one thread at a time.
class FrameScaler {
public:
    FrameScaler(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight);
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;
    bool valid() const { return m_context != nullptr; }
    void scale(const uint8_t* from, uint8_t* to);

private:
    int32_t m_fromWidth, m_fromHeight, m_toWidth, m_toHeight;
    ::SwsContext* m_context = nullptr;
    std::vector<uint8_t> m_planesIn, m_planesOut;
};

// What the mapping worker needs; everything in it is read-only for the worker except the output
// images of its frames and the progress value.
struct MappingJob {
    const std::vector<const uint8_t*>* frames = nullptr; // prepared frames of width x height
    GifImages* output = nullptr;
    const OctreeQuantizer* quantizer = nullptr;
    uint8_t dither = 0;
    const std::atomic<uint8_t>* cancel = nullptr;
    std::atomic<float>* progress = nullptr;
    uint32_t first = 0;
    uint32_t end = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t threads = 0; // 0: one per processor
    // Instead of `frames`: makes, once per mapping thread, the function that writes frame i
    // (width x height x 4 bytes) into the thread's buffer; false when it cannot. Frames then need
    // not all be held at once.
    std::function<std::function<bool(uint32_t, uint8_t*)>()> makeFrameSource;
    // Optional: the frames' colours. The palette is then their median cut refined by k-means
    // (the quantiser is not asked), and frames are mapped to its nearest entries.
    const ColourHistogram* histogram = nullptr;
};

// Maps frames [first, end) to palette images while cancel is 0. The octree palette (index 255
// white) goes to output->palette; with dither on, errors are diffused against that palette.
// False when memory ran out (frames may then be left unmapped); fewer threads than asked for are
// used when no more can be started. Throws nothing.
bool MapFrames(MappingJob& job);

// Error diffusion of one 32-bit bottom-up frame against a palette of `count` colours (count at most
// 255, so index 255 never appears): the error goes 7/16 to the right and 2/16, 4/16 and 1/16 to
// the lower-left, lower and lower-right neighbours, lines taken from the top down.
void DitherFrame(const uint8_t* pixels, int32_t width, int32_t height,
                 const uint8_t (&palette)[256][4], uint32_t count, uint8_t* indexes);
// The same with a nearest-colour search kept across the frames of one thread.
void DitherFrame(const uint8_t* pixels, int32_t width, int32_t height,
                 const uint8_t (&palette)[256][4], uint8_t* indexes, NearestColour& nearest);

// Pixels equal to what the viewer already shows become index 255 in every image after the first.
// Stops early, returning false, when cancel is raised or memory runs out.
bool DropUnchangedPixels(GifImages& images, std::atomic<float>* progress,
                         const std::atomic<uint8_t>* cancel);

// The conversion thread's body. Returns 0 and throws nothing: a run that runs out of memory or
// threads ends like one whose file cannot be written (no file, done set).
int ConvertClip(ConversionJob job);

} // namespace vp
