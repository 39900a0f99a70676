/*
 * Opens a GIF held in memory, measures it and composes its frames on demand. Loading scans the
 * records for the frame count and delays, then closes the giflib decoder; the first render opens
 * it again. Frames build on one another, so GifDecoder keeps the canvas and the last frame's
 * disposal and rectangle between calls and can only move forward; going back means decoding again
 * from frame 0. The free functions check arguments and hand the work to the decoder that the
 * GifAnimation owns.
 */
#include "gifmaking/GifAnimation.h"
#include "gifmaking/GifImages.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vp {

namespace {

// Playing a GIF holds up to three canvases (the picture shown, the one kept for "restore to
// previous" and the copy handed out), so a canvas larger than a 3840 x 2160 screen (about 33 MB)
// is refused rather than allocated: the works in "gif/" may come from anywhere.
constexpr int64_t kMaxCanvasPixels = int64_t{3840} * 2160;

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

    // Counts frames and collects their delays without decoding any pixels.
    void scan(std::vector<FrameControl>& frames) {
        FrameControl control;
        while (readToImage(m_gif, control)) {
            int size = 0;
            GifByteType* block = nullptr;
            // The compressed blocks must be consumed to reach the next record. A frame counts only
            // when its data is complete, so a file cut off in its third image yields two frames.
            bool whole = DGifGetCode(m_gif, &size, &block) == GIF_OK;
            while (whole && block != nullptr)
                whole = DGifGetCodeNext(m_gif, &block) == GIF_OK;
            if (!whole)
                break;
            frames.push_back(control);
        }
    }

    bool render(int32_t index, int32_t width, int32_t height, std::vector<uint8_t>& pixels);

private:
    bool decodeNext(int32_t width, int32_t height);

    std::vector<uint8_t> m_bytes;
    MemoryReader m_reader{&m_bytes, 0};
    GifFileType* m_gif = nullptr;
    int32_t m_next = 0; // the frame decodeNext reads
    int64_t m_decodedFrames = 0;
    std::vector<uint8_t> m_canvas, m_saved;
    int m_lastDisposal = kDisposalNone;
    GifImageDesc m_lastRect{};
    std::vector<GifPixelType> m_line;
};

// With m_next at 4, asking for frame 3 copies the canvas, frame 6 decodes 4, 5 and 6, and frame 2
// reopens and decodes 0, 1 and 2. The output is changed only on success.
bool GifDecoder::render(int32_t index, int32_t width, int32_t height,
                        std::vector<uint8_t>& pixels) {
    // The canvas is still the last decoded frame as shown: its disposal waits for the next one.
    if (m_gif != nullptr && index == m_next - 1) {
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
    }
    while (m_next <= index)
        if (!decodeNext(width, height)) {
            // The failed step may already have applied a disposal or drawn some lines, so the
            // canvas cannot be continued.
            close(); // start afresh on the next call
            return false;
        }
    pixels = m_canvas;
    return true;
}

// The order matters: undo the previous frame as it asked, read the next image's header, save the
// canvas if this frame is to be undone later, then draw. Saving at another point would keep the
// wrong picture.
bool GifDecoder::decodeNext(int32_t width, int32_t height) {
    // What the previous frame asked to leave behind.
    auto clipRect = [&](const GifImageDesc& rect, int32_t& x0, int32_t& y0, int32_t& x1,
                        int32_t& y1) {
        // Images may reach beyond the logical screen: on one 100 wide, Left 90 and Width 20 give
        // x0 90 and x1 100.
        x0 = std::clamp(rect.Left, 0, width);
        y0 = std::clamp(rect.Top, 0, height);
        x1 = std::clamp(rect.Left + rect.Width, 0, width);
        y1 = std::clamp(rect.Top + rect.Height, 0, height);
    };
    int32_t x0, y0, x1, y1;
    if (m_lastDisposal == DISPOSE_BACKGROUND) {
        clipRect(m_lastRect, x0, y0, x1, y1);
        // Image rows count from the top and canvas rows from the bottom, so on a canvas 100 high
        // row 0 is canvas row 99. Zeroing makes the area transparent rather than the GIF's
        // background colour.
        for (int32_t y = y0; y < y1; ++y)
            std::memset(&m_canvas[(size_t(height - 1 - y) * width + x0) * 4], 0,
                        size_t(x1 - x0) * 4);
    } else if (m_lastDisposal == DISPOSE_PREVIOUS && !m_saved.empty()) {
        // The discarded picture that lands in m_saved is overwritten or cleared below.
        m_canvas.swap(m_saved);
    }

    FrameControl control;
    if (!readToImage(m_gif, control))
        return false;
    const GifImageDesc& desc = m_gif->Image;
    if (control.disposal == DISPOSE_PREVIOUS)
        m_saved = m_canvas;
    else
        m_saved.clear();

    const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : m_gif->SColorMap;
    const int count = colours != nullptr ? colours->ColorCount : 0;
    m_line.resize(static_cast<size_t>(std::max(desc.Width, 0)));
    // Interlaced images store every 8th line from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1.
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    // With 10 rows the four passes deliver 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = desc.Interlace ? kStart[pass] : 0;
        const int step = desc.Interlace ? kStep[pass] : 1;
        for (int row = start; row < desc.Height; row += step) {
            // Lines outside the canvas are decoded too, since giflib delivers lines only in
            // sequence.
            if (DGifGetLine(m_gif, m_line.data(), desc.Width) != GIF_OK)
                return false;
            const int32_t y = desc.Top + row;
            if (y < 0 || y >= height)
                continue;
            uint8_t* out = &m_canvas[size_t(height - 1 - y) * width * 4];
            for (int col = 0; col < desc.Width; ++col) {
                const int32_t x = desc.Left + col;
                const int index = m_line[static_cast<size_t>(col)];
                if (x < 0 || x >= width || index == control.transparent)
                    continue;
                uint8_t* pixel = out + size_t(x) * 4;
                // An index beyond the table becomes opaque black. Without any table count is 0, so
                // the null pointer is not followed.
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
        }
    }
    m_lastDisposal = control.disposal;
    m_lastRect = desc;
    // giflib owns the colour table and may free it with the next image, so the copy must not keep
    // the pointer.
    m_lastRect.ColorMap = nullptr;
    ++m_next;
    ++m_decodedFrames;
    return true;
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

// Fills the animation only after the last check, so a failure leaves it released.
bool LoadGifBytes(std::vector<uint8_t> bytes, float left, float top, float right, float bottom,
                  GifAnimation& animation) {
    ReleaseGif(animation);
    auto decoder = std::make_unique<GifDecoder>(std::move(bytes));
    if (!decoder->open())
        return false;
    const int32_t width = decoder->gif()->SWidth, height = decoder->gif()->SHeight;
    // The limit is on the product, not the sides: 4000 x 2000 is 8,000,000 pixels and passes, 4000
    // x 2100 is 8,400,000 and is refused.
    if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxCanvasPixels)
        return false;
    std::vector<FrameControl> frames;
    decoder->scan(frames);
    decoder->close();
    if (frames.empty())
        return false;

    animation.frameCount = static_cast<int32_t>(frames.size());
    // The list of delays either stays empty or gets one entry per frame. Delays of -1, 10 and 5
    // hundredths become 0, 100 and 50 ms.
    bool anyDelay = std::any_of(frames.begin(), frames.end(),
                                [](const FrameControl& frame) { return frame.delayCs >= 0; });
    if (anyDelay) {
        for (const FrameControl& frame : frames)
            animation.delays.push_back(std::max(frame.delayCs, 0) * 10);
        animation.firstDelay = animation.delays[0];
    }
    animation.width = width;
    animation.height = height;
    // Only shrinks, keeping the proportions, width first. An 800 x 600 screen in a 400 x 200 box
    // becomes 400 x 300, then about 266.7 x 200.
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
