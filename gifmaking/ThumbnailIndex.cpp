#include "gifmaking/ThumbnailIndex.h"

#include "gifmaking/ClipFile.h"

#include <algorithm>

namespace vp {

namespace {
std::vector<uint8_t> picturePixels(const std::vector<uint8_t>& pixels, int32_t width,
                                   int32_t height) {
    size_t bytes =
        static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
    std::vector<uint8_t> copy(bytes, 0); // a damaged record decodes short: the rest stays black
    std::copy_n(pixels.begin(), std::min(bytes, pixels.size()), copy.begin());
    return copy;
}

void putEntry(ThumbnailIndex& index, const std::string& name, int32_t width, int32_t height,
              std::vector<uint8_t> pixels) {
    index.entries.insert_or_assign(name, ThumbnailEntry{name, width, height, std::move(pixels)});
}
} // namespace

void LoadThumbnails(ThumbnailIndex& index) {
    index.entries.clear();
    std::vector<uint8_t> bytes;
    if (!ReadClipBytes(index.dbPath, bytes))
        return;
    LoadThumbnailBytes(index, std::move(bytes));
}

void LoadThumbnailBytes(ThumbnailIndex& index, std::vector<uint8_t> bytes) {
    index.entries.clear();
    ClipFile database;
    LoadClipBytes(std::move(bytes), database);
    std::vector<uint8_t> decoded;
    for (size_t i = 0; i < database.frames.size(); ++i) {
        const ClipFrame& frame = database.frames[i];
        DecodeFrame(database, static_cast<int32_t>(i), decoded);
        putEntry(index, frame.name, frame.width, frame.height,
                 picturePixels(decoded, frame.width, frame.height));
    }
}

bool AddThumbnail(ThumbnailIndex& index, const std::string& name, int32_t width, int32_t height,
                  const std::vector<uint8_t>& pixels) {
    bool written = false;
    if (std::FILE* file = std::fopen(index.dbPath.c_str(), "ab+")) {
        FrameStore store(1);
        FrameRecord& record = store.frames[0];
        record.name = name;
        record.width = width;
        record.height = height;
        record.delayMs = kThumbnailDurationMs;
        record.pixels = picturePixels(pixels, width, height);
        written = WriteFrameRecord(store, file, 0, ClipPixelFormat::Rgb15);
        written = std::fclose(file) == 0 && written;
    }
    putEntry(index, name, width, height, picturePixels(pixels, width, height));
    return written;
}

const ThumbnailEntry* FindThumbnail(const ThumbnailIndex& index, const std::string& name) {
    auto found = index.entries.find(name);
    return found == index.entries.end() ? nullptr : &found->second;
}

} // namespace vp
