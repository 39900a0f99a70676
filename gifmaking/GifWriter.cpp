#include "gifmaking/GifWriter.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

namespace vp {

namespace {

struct Sink {
    std::FILE* file;
    bool failed = false;
};

int writeToFile(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* sink = static_cast<Sink*>(gif->UserData);
    if (sink->failed || std::fwrite(bytes, 1, static_cast<size_t>(length), sink->file) !=
                            static_cast<size_t>(length)) {
        sink->failed = true;
        return 0;
    }
    return length;
}

bool writeImages(GifFileType* gif, const GifImages& images, std::atomic<float>* progress,
                 const std::atomic<uint8_t>* cancel) {
    const int width = images.width, height = images.height;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].Blue = images.palette[i][0];
        colours[i].Green = images.palette[i][1];
        colours[i].Red = images.palette[i][2];
    }
    ColorMapObject* colourMap = GifMakeMapObject(256, colours);
    if (colourMap == nullptr)
        return false;
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, colourMap) == GIF_OK;
    GifFreeMapObject(colourMap);

    // Loop for ever.
    static const GifByteType kNetscape[] = "NETSCAPE2.0";
    static const GifByteType kLoop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, kNetscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, kLoop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;

    const size_t count = images.images.size();
    for (size_t i = 0; ok && i < count; ++i) {
        if (cancel != nullptr && cancel->load(std::memory_order_acquire) != 0)
            return false;
        const GifImage& image = images.images[i];
        if (image.indexes.size() != size_t(width) * size_t(height))
            return false;
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = static_cast<int>(image.delayCs);
        control.TransparentColor = image.transparent ? 255 : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        // GIF lines run from the top; ours from the bottom.
        for (int y = height - 1; ok && y >= 0; --y) {
            auto* line = const_cast<GifPixelType*>(image.indexes.data() + size_t(y) * width);
            ok = EGifPutLine(gif, line, width) == GIF_OK;
        }
        if (progress != nullptr)
            progress->store(static_cast<float>(i + 1) / static_cast<float>(count),
                            std::memory_order_relaxed);
    }
    return ok;
}

} // namespace

bool WriteGif(const GifImages& images, std::FILE* file, std::atomic<float>* progress,
              const std::atomic<uint8_t>* cancel) {
    if (images.width <= 0 || images.height <= 0 || images.width > 65535 || images.height > 65535 ||
        images.images.empty())
        return false;
    Sink sink{file};
    int error = 0;
    GifFileType* gif = EGifOpen(&sink, writeToFile, &error);
    if (gif == nullptr)
        return false;
    bool ok = writeImages(gif, images, progress, cancel);
    // Closing writes the trailer and frees the encoder either way.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok && !sink.failed && std::fflush(file) == 0;
}

} // namespace vp
