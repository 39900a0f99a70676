#include "gifmaking/GifAnimation.h"
#include "gifmaking/GifImages.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vp {

namespace {

// Playing a GIF holds up to three canvases (the picture shown, the one kept for "restore to
// previous" and the copy handed out), so a canvas larger than a 3840 x 2160 screen (about 33 MB)
// is refused rather than allocated: the works in "gif/" may come from anywhere.
constexpr int64_t kMaxCanvasPixels = int64_t{3840} * 2160;

// An image may claim to be far larger than the screen (65535 x 65535 on a 16 x 16 one) while its
// few bytes of data repeat one colour: decoding it all would take seconds. Its pixels outside the
// screen are never shown, so a frame stops decoding once no row left can be seen, and in any case
// after a few screens' worth of pixels, what lies further being treated as cut off.
int64_t framePixelBudget(int32_t width, int32_t height) {
    return std::max<int64_t>(4 * int64_t{width} * height, int64_t{1} << 20);
}

// Browsers play an animation whose frames all wait 0 hundredths at 10 hundredths a frame.
constexpr int32_t kZeroDelayPlayedMs = 100;

// Points at the bytes without owning them, so the vector must outlive the giflib decoder that
// reads through it.
struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t offset = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* into, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    size_t left = reader->bytes->size() - reader->offset;
    // A short count tells giflib that the data has ended: with 10 bytes left and 256 asked for, 10
    // are copied and the next call returns 0. A negative length counts as 0, since the cast would
    // make it huge.
    size_t count = std::min(left, static_cast<size_t>(std::max(length, 0)));
    if (count > 0) // an empty file has no data pointer to copy from
        std::memcpy(into, reader->bytes->data() + reader->offset, count);
    reader->offset += count;
    return static_cast<int>(count);
}

struct FrameControl {
    int delayCs = -1; // -1: the frame has no graphic control extension
    int disposal = kDisposalNone;
    int transparent = NO_TRANSPARENT_COLOR;
};

// What the scan learnt of a frame: its extensions and where its image data ends in the file
// (the file's end for a frame cut off).
struct ScannedFrame {
    FrameControl control;
    size_t dataEnd = 0;
};

// Reads the extensions before the next image; false at the end of the file or on damage.
bool readToImage(GifFileType* gif, FrameControl& control) {
    // Reset per image, or a frame without an extension of its own would inherit the values of the
    // frame before.
    control = FrameControl{};
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            return false;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK;
        if (type == TERMINATE_RECORD_TYPE)
            return false;
        if (type != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK)
            return false;
        // Byte 0 of a giflib block is its length and the data follows. If several control
        // extensions precede one image, the last one read wins.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                control.delayCs = gcb.DelayTime;
                control.disposal = gcb.DisposalMode;
                control.transparent = gcb.TransparentColor;
            }
        }
        // The remaining sub-blocks, also those of extensions that are not used here, must be read
        // up to the null block, or the next record type would come from the middle of this one.
        while (block != nullptr)
            if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                return false;
    }
}

} // namespace

// The decoding state of one animation: the open giflib decoder over the file's bytes, the canvas
// after the last decoded frame and, for "restore to previous", the canvas before it.
class GifDecoder {
public:
    // The object must stay at one address once opened: giflib keeps a pointer to m_reader, which
    // points at m_bytes.
    explicit GifDecoder(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    ~GifDecoder() { close(); }

    // Starts giflib again at byte 0. The canvas and disposal state are left for render to reset,
    // and m_decodedFrames runs on over restarts.
    bool open() {
        close();
        m_reader = MemoryReader{&m_bytes, 0};
        int error = 0;
        m_gif = DGifOpen(&m_reader, readFromMemory, &error);
        m_next = 0;
        return m_gif != nullptr;
    }
    void close() {
        if (m_gif != nullptr) {
            int error = 0;
            DGifCloseFile(m_gif, &error);
            m_gif = nullptr;
        }
    }
    GifFileType* gif() const { return m_gif; }
    int64_t decodedFrames() const { return m_decodedFrames; }

    // Finds every frame and where its data ends, without decoding any pixels: the data's blocks
    // are only counted, so a frame whose codes are damaged still ends where its blocks do and the
    // frames after it are found. A frame cut off by the file's end is kept and is the last: its
    // last block is shortened to the bytes there are and the image and the file are ended after
    // it, so that it decodes as far as it goes. Call on an open decoder.
    void scan() {
        if (const size_t cutBlock = scanBlocks(); cutBlock != kWhole) {
            mendCutBlock(cutBlock);
            if (open())
                scanBlocks();
        }
    }
    const std::vector<ScannedFrame>& frames() const { return m_frames; }

    bool render(int32_t index, int32_t width, int32_t height, std::vector<uint8_t>& pixels);

    int64_t decodedPixels() const { return m_decodedPixels; }

private:
    static constexpr size_t kWhole = SIZE_MAX;

    // Fills m_frames; returns where the block that the file's end cuts off starts (its length
    // byte), or kWhole.
    size_t scanBlocks() {
        m_frames.clear();
        FrameControl control;
        while (readToImage(m_gif, control)) {
            int size = 0;
            GifByteType* block = nullptr;
            size_t blockStart = m_reader.offset;
            bool whole = DGifGetCode(m_gif, &size, &block) == GIF_OK;
            while (whole && block != nullptr) {
                blockStart = m_reader.offset;
                whole = DGifGetCodeNext(m_gif, &block) == GIF_OK;
            }
            m_frames.push_back({control, m_reader.offset});
            if (!whole)
                return blockStart;
        }
        return kWhole;
    }
    void mendCutBlock(size_t blockStart) {
        close();
        const size_t there = m_bytes.size() > blockStart ? m_bytes.size() - blockStart - 1 : 0;
        const size_t kept = std::min<size_t>(there, 255);
        m_bytes.resize(blockStart + (kept > 0 ? 1 + kept : 0));
        if (kept > 0)
            m_bytes[blockStart] = uint8_t(kept);
        m_bytes.push_back(0);    // the image's data ends
        m_bytes.push_back(0x3B); // and so does the file
    }

    bool decodeNext(int32_t width, int32_t height);
    void drawImage(const GifImageDesc& desc, const FrameControl& control, int32_t width,
                   int32_t height);

    std::vector<uint8_t> m_bytes;
    std::vector<ScannedFrame> m_frames;
    MemoryReader m_reader{&m_bytes, 0};
    GifFileType* m_gif = nullptr;
    int32_t m_next = 0;   // the frame decodeNext reads
    bool m_ended = false; // no frame from m_next on can be read: they show the canvas as it is
    int64_t m_decodedFrames = 0;
    int64_t m_decodedPixels = 0;
    std::vector<uint8_t> m_canvas, m_saved;
    int m_lastDisposal = kDisposalNone;
    GifImageDesc m_lastRect{};
    std::vector<GifPixelType> m_line;
};

bool GifDecoder::render(int32_t index, int32_t width, int32_t height,
                        std::vector<uint8_t>& pixels) {
    // The canvas is still the last decoded frame as shown: its disposal waits for the next one.
    // Past a frame that could not be read the canvas stays as it was, so asking again decodes
    // nothing more.
    if (m_gif != nullptr && (index == m_next - 1 || (m_ended && index >= m_next))) {
        pixels = m_canvas;
        return true;
    }
    if (m_gif == nullptr || index < m_next) {
        if (!open())
            return false;
        // The scan of LoadGif already read the screen; a fresh decoder starts before frame 0.
        m_canvas.assign(size_t(width) * size_t(height) * 4, 0);
        m_saved.clear();
        m_lastDisposal = kDisposalNone;
        m_ended = false;
    }
    while (m_next <= index && !m_ended)
        if (!decodeNext(width, height))
            m_ended = true;
    pixels = m_canvas;
    return true;
}

bool GifDecoder::decodeNext(int32_t width, int32_t height) {
    // What the previous frame asked to leave behind.
    if (m_lastDisposal == DISPOSE_BACKGROUND) {
        const int32_t x0 = std::clamp(m_lastRect.Left, 0, width);
        const int32_t y0 = std::clamp(m_lastRect.Top, 0, height);
        const int32_t x1 = std::clamp(m_lastRect.Left + m_lastRect.Width, 0, width);
        const int32_t y1 = std::clamp(m_lastRect.Top + m_lastRect.Height, 0, height);
        for (int32_t y = y0; y < y1; ++y)
            std::memset(&m_canvas[(size_t(height - 1 - y) * width + x0) * 4], 0,
                        size_t(x1 - x0) * 4);
    } else if (m_lastDisposal == DISPOSE_PREVIOUS && !m_saved.empty()) {
        m_canvas.swap(m_saved);
    }
    m_lastDisposal = kDisposalNone;

    FrameControl control;
    if (size_t(m_next) >= m_frames.size() || !readToImage(m_gif, control))
        return false;
    const GifImageDesc& desc = m_gif->Image;
    if (control.disposal == DISPOSE_PREVIOUS)
        m_saved = m_canvas;
    else
        m_saved.clear();
    drawImage(desc, control, width, height);
    // However far the decoding went, the next frame starts where the scan found this image's
    // data to end: a damaged or oversized image ends only itself.
    m_reader.offset = m_frames[size_t(m_next)].dataEnd;
    m_lastDisposal = control.disposal;
    m_lastRect = desc;
    m_lastRect.ColorMap = nullptr;
    ++m_next;
    ++m_decodedFrames;
    return true;
}

// Draws the image's rows as far as they decode, and only those that can be seen: an image of
// width or height 0, or one wholly off the screen, draws nothing and decodes nothing.
void GifDecoder::drawImage(const GifImageDesc& desc, const FrameControl& control, int32_t width,
                           int32_t height) {
    const int32_t firstColumn = std::max(0, -desc.Left);
    const int32_t endColumn = std::min(desc.Width, width - desc.Left);
    const int32_t visibleRows = std::clamp(height - desc.Top, 0, std::max(desc.Height, 0));
    if (desc.Width <= 0 || desc.Height <= 0 || firstColumn >= endColumn || visibleRows == 0 ||
        desc.Top < 0)
        return;
    const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : m_gif->SColorMap;
    const int count = colours != nullptr ? colours->ColorCount : 0;
    const int64_t budget = framePixelBudget(width, height);
    int64_t decoded = 0;
    int32_t drawn = 0;
    m_line.resize(size_t(desc.Width));
    // Interlaced images store every 8th line from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1.
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = desc.Interlace ? kStart[pass] : 0;
        const int step = desc.Interlace ? kStep[pass] : 1;
        for (int row = start; row < desc.Height; row += step) {
            // A row that fails to decode is not drawn; nor is anything after it.
            if (decoded + desc.Width > budget ||
                DGifGetLine(m_gif, m_line.data(), desc.Width) != GIF_OK)
                return;
            decoded += desc.Width;
            m_decodedPixels += desc.Width;
            if (row >= visibleRows)
                continue;
            uint8_t* out = &m_canvas[size_t(height - 1 - (desc.Top + row)) * width * 4];
            for (int32_t col = firstColumn; col < endColumn; ++col) {
                const int index = m_line[size_t(col)];
                if (index == control.transparent)
                    continue;
                uint8_t* pixel = out + size_t(desc.Left + col) * 4;
                if (index < count) {
                    const GifColorType& colour = colours->Colors[index];
                    pixel[0] = colour.Blue;
                    pixel[1] = colour.Green;
                    pixel[2] = colour.Red;
                } else {
                    pixel[0] = pixel[1] = pixel[2] = 0;
                }
                pixel[3] = 255;
            }
            if (++drawn == visibleRows)
                return; // every row that can be seen is drawn
        }
    }
}

// Defined here because the unique_ptr needs GifDecoder as a complete type, which the header only
// declares.
GifAnimation::GifAnimation() = default;
GifAnimation::~GifAnimation() = default;
GifAnimation::GifAnimation(GifAnimation&&) noexcept = default;
GifAnimation& GifAnimation::operator=(GifAnimation&&) noexcept = default;

void ReleaseGif(GifAnimation& animation) {
    animation = GifAnimation{};
}

bool LoadGif(const std::string& path, float left, float top, float right, float bottom,
             GifAnimation& animation) {
    ReleaseGif(animation);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    if (!LoadGifBytes(std::move(bytes), left, top, right, bottom, animation))
        return false;
    // Set last, because LoadGifBytes releases the animation and would clear it.
    animation.path = path;
    return true;
}

bool LoadGifBytes(std::vector<uint8_t> bytes, float left, float top, float right, float bottom,
                  GifAnimation& animation) {
    ReleaseGif(animation);
    auto decoder = std::make_unique<GifDecoder>(std::move(bytes));
    if (!decoder->open())
        return false;
    const int32_t width = decoder->gif()->SWidth, height = decoder->gif()->SHeight;
    if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxCanvasPixels)
        return false;
    decoder->scan();
    decoder->close();
    const std::vector<ScannedFrame>& frames = decoder->frames();
    if (frames.empty())
        return false;

    animation.frameCount = static_cast<int32_t>(frames.size());
    bool anyDelay = std::any_of(frames.begin(), frames.end(), [](const ScannedFrame& frame) {
        return frame.control.delayCs >= 0;
    });
    if (anyDelay) {
        for (const ScannedFrame& frame : frames)
            animation.delays.push_back(std::max(frame.control.delayCs, 0) * 10);
        if (std::all_of(animation.delays.begin(), animation.delays.end(),
                        [](int32_t delay) { return delay == 0; }))
            std::fill(animation.delays.begin(), animation.delays.end(), kZeroDelayPlayedMs);
        animation.firstDelay = animation.delays[0];
    }
    animation.width = width;
    animation.height = height;
    float fittedWidth = static_cast<float>(width), fittedHeight = static_cast<float>(height);
    if (left != 0 || top != 0 || right != 0 || bottom != 0) {
        if (fittedWidth > right - left) {
            fittedHeight = fittedHeight * ((right - left) / fittedWidth);
            fittedWidth = right - left;
        }
        if (fittedHeight > bottom - top) {
            fittedWidth = fittedWidth * ((bottom - top) / fittedHeight);
            fittedHeight = bottom - top;
        }
    }
    animation.fittedWidth = fittedWidth;
    animation.fittedHeight = fittedHeight;
    animation.decoder = std::move(decoder);
    return true;
}

bool RenderGifFrame(GifAnimation& animation, int32_t index, std::vector<uint8_t>& pixels) {
    if (animation.decoder == nullptr || index < 0 || index >= animation.frameCount)
        return false;
    return animation.decoder->render(index, animation.width, animation.height, pixels);
}

// Repeated decoding counts again: showing frame 2 and then frame 0 of a newly loaded GIF gives 3 +
// 1 = 4.
int64_t DecodedFrameCount(const GifAnimation& animation) {
    return animation.decoder != nullptr ? animation.decoder->decodedFrames() : 0;
}

int64_t DecodedPixelCount(const GifAnimation& animation) {
    return animation.decoder != nullptr ? animation.decoder->decodedPixels() : 0;
}

// Gives 0 when the file has no delays, although FrameDelayMs then reports the default for each
// frame.
int64_t TotalDuration(const GifAnimation& animation) {
    int64_t total = 0;
    for (int32_t delay : animation.delays)
        total += delay;
    return total;
}

int32_t FrameDelayMs(const GifAnimation& animation, int32_t index) {
    // Without delays the default is returned for any index, even one out of range.
    if (animation.delays.empty())
        return kDefaultGifDelayMs;
    if (index < 0 || static_cast<size_t>(index) >= animation.delays.size())
        return 0;
    return animation.delays[static_cast<size_t>(index)];
}

// Sized by frameCount rather than by delays, so a file without delays yields the default once per
// frame.
std::vector<int32_t> FrameDelaysMs(const GifAnimation& animation) {
    std::vector<int32_t> delays;
    delays.reserve(static_cast<size_t>(std::max(animation.frameCount, 0)));
    for (int32_t i = 0; i < animation.frameCount; ++i)
        delays.push_back(FrameDelayMs(animation, i));
    return delays;
}

} // namespace vp
