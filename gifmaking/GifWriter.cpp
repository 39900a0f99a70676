#include "gifmaking/GifWriter.h"

#include "gifmaking/RunSignals.h"
#include "gifmaking/WorkerThreads.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace vp {

namespace {

struct Sink {
    std::FILE* file = nullptr;             // written straight through, or
    std::vector<uint8_t>* bytes = nullptr; // collected for later
    bool failed = false;
};

int writeToSink(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* sink = static_cast<Sink*>(gif->UserData);
    if (sink->failed || length < 0)
        return 0;
    if (sink->bytes != nullptr) {
        // Called from inside giflib, which an exception must not cross.
        try {
            sink->bytes->insert(sink->bytes->end(), bytes, bytes + length);
        } catch (const std::bad_alloc&) {
            sink->failed = true;
            return 0;
        }
        return length;
    }
    if (std::fwrite(bytes, 1, static_cast<size_t>(length), sink->file) !=
        static_cast<size_t>(length)) {
        sink->failed = true;
        return 0;
    }
    return length;
}

// An encoder with the animation's screen and global colour table, so that the images it codes
// next look exactly as they would in the file.
class Encoder {
public:
    Encoder(const GifImages& images, Sink& sink) {
        int error = 0;
        m_gif = EGifOpen(&sink, writeToSink, &error);
        if (m_gif == nullptr)
            return;
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i].Blue = images.palette[i][0];
            colours[i].Green = images.palette[i][1];
            colours[i].Red = images.palette[i][2];
        }
        ColorMapObject* colourMap = GifMakeMapObject(256, colours);
        EGifSetGifVersion(m_gif, true);
        m_ok = colourMap != nullptr &&
               EGifPutScreenDesc(m_gif, images.width, images.height, 8, 0, colourMap) == GIF_OK;
        GifFreeMapObject(colourMap);
    }
    ~Encoder() { close(); }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool ok() const { return m_gif != nullptr && m_ok; }
    GifFileType* gif() const { return m_gif; }

    // The graphic control extension and the image: disposal 0, the delay, index 255 transparent
    // where asked, at (0, 0) without a local table; lines from the top.
    bool putImage(const GifImage& image, int width, int height) {
        if (image.indexes.size() != size_t(width) * size_t(height))
            return false;
        GraphicsControlBlock control{};
        control.DisposalMode = kDisposalNone;
        control.UserInputFlag = false;
        control.DelayTime = static_cast<int>(image.delayCs);
        control.TransparentColor = image.transparent ? 255 : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        bool ok = EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
                  EGifPutImageDesc(m_gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = height - 1; ok && y >= 0; --y) {
            auto* line = const_cast<GifPixelType*>(image.indexes.data() + size_t(y) * width);
            ok = EGifPutLine(m_gif, line, width) == GIF_OK;
        }
        return ok;
    }

    // Writes the trailer (when the file was written through) and frees the encoder.
    bool close() {
        if (m_gif == nullptr)
            return false;
        int error = 0;
        bool ok = EGifCloseFile(m_gif, &error) == GIF_OK;
        m_gif = nullptr;
        return ok;
    }

private:
    GifFileType* m_gif = nullptr;
    bool m_ok = false;
};

void reportProgress(std::atomic<float>* progress, size_t done, size_t count) {
    setProgress(progress, static_cast<float>(done) / static_cast<float>(count));
}

bool writeGif(const GifImages& images, std::FILE* file, std::atomic<float>* progress,
              const std::atomic<uint8_t>* cancel, uint32_t threads) {
    if (images.width <= 0 || images.height <= 0 || images.width > 65535 || images.height > 65535 ||
        images.images.empty())
        return false;
    Sink sink{file, nullptr};
    Encoder main(images, sink);
    if (!main.ok())
        return false;

    // Loop for ever.
    static const GifByteType kNetscape[] = "NETSCAPE2.0";
    static const GifByteType kLoop[] = {1, 0, 0};
    GifFileType* gif = main.gif();
    bool ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
              EGifPutExtensionBlock(gif, 11, kNetscape) == GIF_OK &&
              EGifPutExtensionBlock(gif, 3, kLoop) == GIF_OK &&
              EGifPutExtensionTrailer(gif) == GIF_OK;

    const size_t count = images.images.size();
    threads = workerThreads(threads);
    if (threads == 1) {
        for (size_t i = 0; ok && i < count; ++i) {
            if (cancelled(cancel))
                ok = false;
            else
                ok = main.putImage(images.images[i], images.width, images.height);
            reportProgress(progress, i + 1, count);
        }
    } else {
        // Every image's coded bytes depend on that image alone (the coder starts afresh with each
        // image descriptor), so batches of images are coded side by side by encoders of their
        // own and the bytes are written in order.
        const size_t batch = size_t(threads) * 4;
        std::vector<std::vector<uint8_t>> coded(batch);
        for (size_t first = 0; ok && first < count; first += batch) {
            if (cancelled(cancel)) {
                ok = false;
                break;
            }
            const size_t end = std::min(count, first + batch);
            std::atomic<size_t> next{first};
            std::atomic<bool> failed{false};
            // Runs on helper threads: what it cannot allocate fails the file, not the process.
            auto code = [&] {
                try {
                    std::vector<uint8_t> bytes;
                    Sink memory{nullptr, &bytes};
                    Encoder encoder(images, memory);
                    if (!encoder.ok()) {
                        failed = true;
                        return;
                    }
                    for (size_t i = next++; !failed && i < end; i = next++) {
                        bytes.clear();
                        if (!encoder.putImage(images.images[i], images.width, images.height)) {
                            failed = true;
                            return;
                        }
                        coded[i - first] = bytes;
                    }
                } catch (...) {
                    failed = true;
                }
            };
            runOnThreads(threads, [&](bool) { code(); });
            ok = !failed;
            for (size_t i = first; ok && i < end; ++i) {
                const std::vector<uint8_t>& bytes = coded[i - first];
                ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
                reportProgress(progress, i + 1, count);
            }
        }
    }
    // Closing writes the trailer and frees the encoder either way.
    ok = main.close() && ok;
    return ok && !sink.failed && std::fflush(file) == 0;
}

} // namespace

bool WriteGif(const GifImages& images, std::FILE* file, std::atomic<float>* progress,
              const std::atomic<uint8_t>* cancel, uint32_t threads) {
    try {
        return writeGif(images, file, progress, cancel, threads);
    } catch (...) {
        return false; // memory ran out on this thread while no coder was running
    }
}

} // namespace vp
