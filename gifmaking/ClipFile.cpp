#include "gifmaking/ClipFile.h"

#include "gifmaking/ClipDamage.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace vp {

// Pixels are copied as host-order 32-bit values 0xAARRGGBB, which is the BGRA byte order only here.
static_assert(std::endian::native == std::endian::little);

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t getU32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// The longest prefix of `name` that fits the field with its terminator and ends on a whole
// UTF-8 character.
std::string_view fitName(std::string_view name) {
    if (name.size() < kClipNameBytes)
        return name;
    size_t length = kClipNameBytes - 1;
    while (length > 0 && (static_cast<uint8_t>(name[length]) & 0xC0) == 0x80)
        --length; // name[length] continues a character that started before the cut
    return name.substr(0, length);
}

// A raw length beyond what the packed data can give comes from a damaged record, and a buffer of
// that bound holds everything the data can give.
uLong decodeBufferBytes(uint32_t rawLength, uint32_t packedLength) {
    return static_cast<uLong>(std::min<uint64_t>(rawLength, MaxUnpackedBytes(packedLength)));
}

// libdeflate writes the same zlib stream format as zlib (header, deflate blocks, Adler-32), which
// every reader unpacks with zlib, about three times as fast as zlib's own compress() and a little
// smaller at this level.
constexpr int kDeflateLevel = 6;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// The record's raw bytes: the 32-bit pixels as they are, or one little-endian 15-bit word each.
void rawBytes(std::vector<uint8_t>& pixels, ClipPixelFormat format, std::vector<uint8_t>& raw) {
    if (format != ClipPixelFormat::Rgb15) {
        raw = std::move(pixels);
        return;
    }
    const size_t count = pixels.size() / 4;
    raw.resize(count * 2);
    const uint8_t* from = pixels.data();
    uint8_t* to = raw.data();
    for (size_t i = 0; i < count; ++i) {
        uint32_t bgra;
        std::memcpy(&bgra, from + i * 4, 4);
        const uint16_t word = PackRgb15(bgra);
        to[i * 2] = static_cast<uint8_t>(word);
        to[i * 2 + 1] = static_cast<uint8_t>(word >> 8);
    }
}

} // namespace

std::FILE* OpenRegularFile(const std::string& path, FileOpenMode mode) {
    // Non-blocking, so that a named pipe fails here instead of waiting for a peer; the flag makes
    // no difference to the regular files that pass the check.
    int flags = O_CLOEXEC | O_NONBLOCK;
    flags |= mode == FileOpenMode::Read ? O_RDONLY : O_WRONLY | O_APPEND | O_CREAT;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode == FileOpenMode::Read ? "rb" : "ab");
    if (file == nullptr)
        ::close(fd);
    return file;
}

bool WriteFrameRecord(FrameStore& store, std::FILE* file, int32_t index, ClipPixelFormat format) {
    FrameRecord& frame = store.frames.at(static_cast<size_t>(index));
    std::vector<uint8_t> pixels = std::move(frame.pixels);
    frame.pixels = {}; // the pixels are ours now, written or not

    std::vector<uint8_t> raw;
    rawBytes(pixels, format, raw);
    std::vector<uint8_t>().swap(pixels);

    const Compressor compressor(libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor)
        return false;
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), raw.size());
    std::vector<uint8_t> record(kClipRecordHeadBytes + bound + 4);
    const size_t packedLength = libdeflate_zlib_compress(
        compressor.get(), raw.data(), raw.size(), record.data() + kClipRecordHeadBytes, bound);
    if (packedLength == 0)
        return false;

    std::vector<uint8_t> head;
    head.reserve(kClipRecordHeadBytes);
    putU32(head, kClipHeadMark);
    std::string_view name = fitName(frame.name);
    head.insert(head.end(), name.begin(), name.end());
    head.resize(4 + kClipNameBytes, 0);
    putU32(head, static_cast<uint32_t>(frame.width));
    putU32(head, static_cast<uint32_t>(frame.height));
    putU32(head, static_cast<uint32_t>(frame.delayMs));
    putU32(head, static_cast<uint32_t>(format));
    putU32(head, static_cast<uint32_t>(raw.size()));
    putU32(head, static_cast<uint32_t>(packedLength));
    std::copy(head.begin(), head.end(), record.begin());
    record.resize(kClipRecordHeadBytes + packedLength);
    putU32(record, kClipTailMark);

    // Flushed at once: a recording killed at any moment keeps every record written before it.
    return std::fwrite(record.data(), 1, record.size(), file) == record.size() &&
           std::fflush(file) == 0;
}

bool ReadClipBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::FILE* file = OpenRegularFile(path, FileOpenMode::Read);
    if (file == nullptr)
        return false;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    long size = read ? std::ftell(file) : -1;
    read = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(static_cast<size_t>(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!read)
        bytes.clear();
    return read;
}

bool LoadClip(const std::string& path, ClipFile& clip) {
    clip.path = path;
    clip.frames.clear();
    std::vector<uint8_t> bytes;
    bool read = ReadClipBytes(path, bytes);
    LoadClipBytes(std::move(bytes), clip);
    return read;
}

void LoadClipBytes(std::vector<uint8_t> fileBytes, ClipFile& clip) {
    clip.bytes = std::move(fileBytes);
    clip.frames.clear();
    const uint8_t* bytes = clip.bytes.data();
    const size_t total = clip.bytes.size();
    size_t offset = 0;
    while (offset < total) {
        // A record that does not fit in what is left was cut short: keep what came before it.
        if (total - offset < kClipRecordHeadBytes + 4)
            break;
        const uint8_t* at = bytes + offset;
        uint32_t packedLength = getU32(at + 56);
        if (total - offset - kClipRecordHeadBytes - 4 < packedLength)
            break;

        if (getU32(at) != kClipHeadMark)
            ReportClipDamage(ClipDamage::HeadMark);
        ClipFrame frame;
        const char* name = reinterpret_cast<const char*>(at + 4);
        frame.name.assign(name, strnlen(name, kClipNameBytes));
        frame.width = static_cast<int32_t>(getU32(at + 36));
        frame.height = static_cast<int32_t>(getU32(at + 40));
        frame.duration = static_cast<int32_t>(getU32(at + 44));
        frame.format = getU32(at + 48);
        frame.rawLength = getU32(at + 52);
        frame.packedLength = packedLength;
        frame.dataOffset = offset + kClipRecordHeadBytes;
        if (getU32(at + kClipRecordHeadBytes + packedLength) != kClipTailMark)
            ReportClipDamage(ClipDamage::TailMark);
        clip.frames.push_back(std::move(frame));
        offset += kClipRecordHeadBytes + packedLength + 4;
    }
}

int64_t DecodeFrameInto(const ClipFile& clip, int32_t index, uint8_t* pixels, size_t capacity,
                        std::vector<uint8_t>& scratch, bool* lengthDamaged) {
    if (index < 0 || static_cast<size_t>(index) >= clip.frames.size())
        return -1;
    const ClipFrame& frame = clip.frames[static_cast<size_t>(index)];

    const bool packed15 = frame.format == static_cast<uint32_t>(ClipPixelFormat::Rgb15);
    uLong bufferBytes = decodeBufferBytes(frame.rawLength, frame.packedLength);
    // 32-bit records whose data fits unpack straight into the caller's buffer.
    const bool direct = !packed15 && bufferBytes <= capacity;
    if (!direct && scratch.size() < bufferBytes)
        scratch.resize(bufferBytes);
    uint8_t* raw = direct ? pixels : scratch.data();
    uLongf decoded = bufferBytes;
    // On damaged data zlib still reports how much it produced; that much is used.
    uncompress(raw, &decoded, clip.bytes.data() + frame.dataOffset, frame.packedLength);
    const bool damaged = decoded != frame.rawLength;
    if (lengthDamaged != nullptr)
        *lengthDamaged = damaged;
    else if (damaged)
        ReportClipDamage(ClipDamage::DecodedLength);

    if (!packed15) {
        size_t count = std::min<size_t>(decoded, capacity);
        if (!direct && count > 0) // a caller's empty buffer may have no address
            std::memcpy(pixels, raw, count);
        return static_cast<int64_t>(count);
    }
    size_t count = std::min<size_t>(decoded / 2, capacity / 4);
    for (size_t i = 0; i < count; ++i) {
        uint32_t bgra = UnpackRgb15(static_cast<uint16_t>(raw[i * 2] | raw[i * 2 + 1] << 8));
        std::memcpy(&pixels[i * 4], &bgra, 4);
    }
    return static_cast<int64_t>(count * 4);
}

bool DecodeFrame(const ClipFile& clip, int32_t index, std::vector<uint8_t>& pixels) {
    if (index < 0 || static_cast<size_t>(index) >= clip.frames.size())
        return false;
    const ClipFrame& frame = clip.frames[static_cast<size_t>(index)];
    uLong bound = decodeBufferBytes(frame.rawLength, frame.packedLength);
    const bool packed15 = frame.format == static_cast<uint32_t>(ClipPixelFormat::Rgb15);
    std::vector<uint8_t> decoded(packed15 ? size_t(bound / 2) * 4 : size_t(bound));
    std::vector<uint8_t> scratch;
    int64_t bytes = DecodeFrameInto(clip, index, decoded.data(), decoded.size(), scratch);
    decoded.resize(static_cast<size_t>(bytes));
    pixels = std::move(decoded);
    return true;
}

} // namespace vp
