#include "recording/FrameWriterThread.h"

#include "gifmaking/ClipFile.h"
#include "gifmaking/ConvertClip.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace vp {

void OutputSize(int32_t capturedWidth, int32_t capturedHeight, WriterLimits limits, int32_t& width,
                int32_t& height) {
    double w = capturedWidth, h = capturedHeight;
    if (w >= limits.widthMax) {
        h *= limits.widthMax / w;
        w = limits.widthMax;
    }
    if (h >= limits.heightMax) {
        w *= limits.heightMax / h;
        h = limits.heightMax;
    }
    width = int32_t(w);
    height = int32_t(h);
}

namespace {

// Resizes with the bicubic scaler (area-averaging when shrinking), reusing it while the sizes
// stay the same, as they do for every frame of one recording.
class Resizer {
public:
    bool resize(const std::vector<uint8_t>& from, int32_t fromWidth, int32_t fromHeight,
                std::vector<uint8_t>& to, int32_t toWidth, int32_t toHeight) {
        if (!m_scaler || m_fromWidth != fromWidth || m_fromHeight != fromHeight ||
            m_toWidth != toWidth || m_toHeight != toHeight) {
            m_scaler = std::make_unique<FrameScaler>(fromWidth, fromHeight, toWidth, toHeight);
            m_fromWidth = fromWidth, m_fromHeight = fromHeight;
            m_toWidth = toWidth, m_toHeight = toHeight;
        }
        if (!m_scaler->valid())
            return false;
        to.resize(size_t(toWidth) * size_t(toHeight) * 4);
        m_scaler->scale(from.data(), to.data());
        return true;
    }

private:
    std::unique_ptr<FrameScaler> m_scaler;
    int32_t m_fromWidth = 0, m_fromHeight = 0, m_toWidth = 0, m_toHeight = 0;
};

// Steps b to h for one frame: the record's screen copy becomes its prepared pixels.
void prepareFrame(FrameStore& store, int32_t index, const FrameDecorator& decorate,
                  WriterLimits limits, Resizer& frameResizer) {
    FrameRecord& record = store.frames[size_t(index)];
    int32_t width = 0, height = 0;
    OutputSize(record.capturedWidth, record.capturedHeight, limits, width, height);
    bool resized = false;
    if ((width != record.capturedWidth || height != record.capturedHeight) && width > 0 &&
        height > 0)
        resized = frameResizer.resize(record.screen, record.capturedWidth, record.capturedHeight,
                                      record.pixels, width, height);
    if (!resized) {
        width = record.capturedWidth;
        height = record.capturedHeight;
        record.pixels = std::move(record.screen);
    }
    std::vector<uint8_t>().swap(record.screen);
    if (decorate)
        decorate(record.pixels.data(), width, height);
    record.width = width;
    record.height = height;
    if (index == 0)
        MakeThumbnailPicture(record.pixels, width, height, store.thumbnail, store.thumbnailWidth,
                             store.thumbnailHeight);
}

} // namespace

void MakeThumbnailPicture(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                          std::vector<uint8_t>& picture, int32_t& pictureWidth,
                          int32_t& pictureHeight) {
    if (width >= kThumbnailWidth) {
        const int32_t thumbHeight = int32_t(int64_t(height) * kThumbnailWidth / width);
        if (thumbHeight > 0) {
            FrameScaler scaler(width, height, kThumbnailWidth, thumbHeight);
            if (scaler.valid()) {
                // Scaled pictures come out opaque already.
                picture.resize(size_t(kThumbnailWidth) * size_t(thumbHeight) * 4);
                scaler.scale(pixels.data(), picture.data());
                pictureWidth = kThumbnailWidth;
                pictureHeight = thumbHeight;
                return;
            }
        }
    }
    // The clip keeps no fourth byte, nor does a GIF where nothing was drawn.
    picture = pixels;
    for (size_t i = 3; i < picture.size(); i += 4)
        picture[i] = 255;
    pictureWidth = width;
    pictureHeight = height;
}

namespace {

void reportWriteFailure(FrameStore& store, int error) {
    store.writeError.store(error, std::memory_order_relaxed);
    store.writeFailed.store(1, std::memory_order_release);
}

} // namespace

void FrameWriterThread(FrameStore& store, const FrameDecorator& decorate,
                       const std::atomic<uint8_t>& done, WriterLimits limits) {
    errno = 0;
    std::FILE* file = std::fopen(store.clipPath.c_str(), "ab");
    // The end of the last whole record: where the clip is cut back to when a write fails.
    long wholeEnd = 0;
    if (file != nullptr &&
        (std::fseek(file, 0, SEEK_END) != 0 || (wholeEnd = std::ftell(file)) < 0)) {
        std::fclose(file);
        file = nullptr;
    }
    if (file == nullptr)
        reportWriteFailure(store, errno);
    Resizer frameResizer;
    for (;;) {
        const int32_t next = store.next.load(std::memory_order_relaxed);
        if (next < store.count.load(std::memory_order_acquire)) {
            prepareFrame(store, next, decorate, limits, frameResizer);
            errno = 0;
            if (file != nullptr && WriteFrameRecord(store, file, next, ClipPixelFormat::Rgb15)) {
                wholeEnd = std::ftell(file);
                store.framesWritten.fetch_add(1, std::memory_order_relaxed);
            } else if (file != nullptr) {
                // A full disk or a file size limit: the clip keeps its whole records, without the
                // part of this one that got through, and the recording goes on writing nothing.
                const int error = errno;
                std::fclose(file);
                file = nullptr;
                [[maybe_unused]] int cut = ::truncate(store.clipPath.c_str(), wholeEnd);
                reportWriteFailure(store, error);
            } else {
                FrameRecord& record = store.frames[size_t(next)];
                std::vector<uint8_t>().swap(record.pixels);
            }
            store.next.store(next + 1, std::memory_order_release);
            continue; // frames still waiting are written at once, so a stop never waits long
        }
        // "done" is read before `count` is looked at again: a frame published before "done"
        // is then always seen.
        if (done.load(std::memory_order_acquire) == 1 &&
            store.next.load(std::memory_order_relaxed) >=
                store.count.load(std::memory_order_acquire))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (file != nullptr)
        std::fclose(file);
}

} // namespace vp
