#include "gifmaking/ThumbnailIndex.h"

#include "gifmaking/ClipFile.h"

#include <sys/stat.h>
#include <unistd.h>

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

// Whether the picture a record claims can come from its packed data: a damaged width or height
// (say 1048576 x 1048576) must be caught before width x height x 4 bytes are allocated for it.
bool plausibleSize(const ClipFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0)
        return false;
    const uint64_t perPixel = frame.format == static_cast<uint32_t>(ClipPixelFormat::Rgb15) ? 2 : 4;
    const uint64_t claimed = uint64_t(frame.width) * uint64_t(frame.height) * perPixel;
    return claimed <= MaxUnpackedBytes(frame.packedLength);
}

void putEntry(const ThumbnailIndex& index, const std::string& name, int32_t width, int32_t height,
              std::vector<uint8_t> pixels) {
    index.entries.insert_or_assign(name, ThumbnailEntry{name, width, height, std::move(pixels)});
}

void decodeRecord(const ThumbnailIndex& index, const ClipFile& database, size_t i) {
    const ClipFrame& frame = database.frames[i];
    std::vector<uint8_t> decoded;
    DecodeFrame(database, static_cast<int32_t>(i), decoded);
    const size_t bytes = size_t(frame.width) * size_t(frame.height) * 4;
    if (decoded.size() == bytes) // the usual case: the decoded pixels are the picture
        putEntry(index, frame.name, frame.width, frame.height, std::move(decoded));
    else
        putEntry(index, frame.name, frame.width, frame.height,
                 picturePixels(decoded, frame.width, frame.height));
}
// A load starts from nothing: neither pictures nor records of an earlier load are kept.
void forgetEverything(ThumbnailIndex& index) {
    index.entries.clear();
    index.undecoded.clear();
    index.records = ClipFile{};
}
} // namespace

void LoadThumbnails(ThumbnailIndex& index) {
    forgetEverything(index);
    std::vector<uint8_t> bytes;
    if (!ReadClipBytes(index.dbPath, bytes))
        return;
    LoadThumbnailBytes(index, std::move(bytes));
}

void LoadThumbnailBytes(ThumbnailIndex& index, std::vector<uint8_t> bytes) {
    forgetEverything(index);
    ClipFile database;
    LoadClipBytes(std::move(bytes), database);
    for (size_t i = 0; i < database.frames.size(); ++i)
        if (plausibleSize(database.frames[i])) // damaged: the records after it still count
            decodeRecord(index, database, i);
}

void LoadThumbnailRecords(ThumbnailIndex& index) {
    forgetEverything(index);
    std::vector<uint8_t> bytes;
    if (!ReadClipBytes(index.dbPath, bytes))
        return;
    LoadClipBytes(std::move(bytes), index.records);
    for (size_t i = 0; i < index.records.frames.size(); ++i)
        if (plausibleSize(index.records.frames[i])) // the last record of a name counts
            index.undecoded.insert_or_assign(index.records.frames[i].name, i);
}

bool AddThumbnail(ThumbnailIndex& index, const std::string& name, int32_t width, int32_t height,
                  const std::vector<uint8_t>& pixels) {
    bool written = false;
    if (std::FILE* file = OpenRegularFile(index.dbPath, FileOpenMode::Append)) {
        struct stat before;
        const bool sized = ::fstat(::fileno(file), &before) == 0;
        FrameStore store(1);
        FrameRecord& record = store.frames[0];
        record.name = name;
        record.width = width;
        record.height = height;
        record.delayMs = kThumbnailDurationMs;
        record.pixels = picturePixels(pixels, width, height);
        written = WriteFrameRecord(store, file, 0, ClipPixelFormat::Rgb15);
        written = std::fflush(file) == 0 && written;
        // Half a record (a full disk) would make the reader misplace every record after it, so
        // the file goes back to what it was.
        if (!written && sized) {
            int cut = ::ftruncate(::fileno(file), before.st_size);
            (void)cut; // nothing more can be done about a file that cannot be cut either
        }
        written = std::fclose(file) == 0 && written;
    }
    index.undecoded.erase(name); // the new picture replaces any older record of the name
    putEntry(index, name, width, height, picturePixels(pixels, width, height));
    return written;
}

const ThumbnailEntry* FindThumbnail(const ThumbnailIndex& index, const std::string& name) {
    auto record = index.undecoded.find(name);
    if (record != index.undecoded.end()) {
        const size_t at = record->second;
        index.undecoded.erase(record);
        decodeRecord(index, index.records, at);
        if (index.undecoded.empty())
            index.records = ClipFile{}; // every picture is decoded: the bytes are of no more use
    }
    auto found = index.entries.find(name);
    return found == index.entries.end() ? nullptr : &found->second;
}

} // namespace vp
