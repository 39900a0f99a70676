#include "gifmaking/ClipFile.h"

#include "gifmaking/ClipDamage.h"
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vp {

// Pixels are copied as host-order 32-bit values 0xAARRGGBB, which is the BGRA byte order only here.
static_assert(std::endian::native == std::endian::little);

namespace {

void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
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

// A record's head: the mark, the name cut to fit, the frame's numbers, all little-endian.
void putRecordHead(uint8_t* head, std::string_view name, int32_t width, int32_t height,
                   int32_t durationMs, uint32_t format, uint32_t rawLength, uint32_t packedLength) {
    putU32(head, kClipHeadMark);
    name = fitName(name);
    std::memset(head + 4, 0, kClipNameBytes);
    std::memcpy(head + 4, name.data(), name.size());
    uint8_t* at = head + 4 + kClipNameBytes;
    for (uint32_t value : {static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                           static_cast<uint32_t>(durationMs), format, rawLength, packedLength}) {
        putU32(at, value);
        at += 4;
    }
}

// A raw length beyond what the packed data can give comes from a damaged record, and a buffer of
// that bound holds everything the data can give.
uLong decodeBufferBytes(uint32_t rawLength, uint32_t packedLength) {
    return static_cast<uLong>(std::min<uint64_t>(rawLength, MaxUnpackedBytes(packedLength)));
}

// libdeflate writes the same zlib stream format as zlib (header, deflate blocks, Adler-32), which
// every reader unpacks with zlib. Its fastest level packs a frame four to five times as fast as
// zlib's default did, for records 10 to 25 % larger: the writer has to keep up with the capture
// on one core, and a clip is read only a few times.
constexpr int kDeflateLevel = 1;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorDeleter>;

// Unpacks `count` little-endian 15-bit words into 32-bit pixels, each level's top bits repeated
// below it as UnpackRgb15 does.
void unpackRgb15(const uint8_t* words, size_t count, uint8_t* pixels) {
    size_t i = 0;
#if defined(__SSE2__)
    // 8 pixels a step: the channels as 16-bit lanes, widened to bytes, then interleaved as
    // blue-green and red-opaque pairs.
    const __m128i five = _mm_set1_epi16(31), opaque = _mm_set1_epi16(static_cast<short>(0xFF00));
    auto expand = [](__m128i level) {
        return _mm_or_si128(_mm_slli_epi16(level, 3), _mm_srli_epi16(level, 2));
    };
    for (; i + 8 <= count; i += 8) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i * 2));
        const __m128i red = expand(_mm_and_si128(_mm_srli_epi16(w, 10), five));
        const __m128i green = expand(_mm_and_si128(_mm_srli_epi16(w, 5), five));
        const __m128i blue = expand(_mm_and_si128(w, five));
        const __m128i blueGreen = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
        const __m128i redOpaque = _mm_or_si128(red, opaque);
        __m128i* to = reinterpret_cast<__m128i*>(pixels + i * 4);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(blueGreen, redOpaque));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(blueGreen, redOpaque));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t bgra =
            UnpackRgb15(static_cast<uint16_t>(words[i * 2] | words[i * 2 + 1] << 8));
        std::memcpy(&pixels[i * 4], &bgra, 4);
    }
}

// One little-endian 15-bit word per pixel.
void packRgb15(const uint8_t* pixels, size_t count, uint8_t* words) {
    size_t i = 0;
#if defined(__SSE2__)
    // 8 pixels a step, each channel as 16-bit lanes: (c x 31 + 127) / 255 is computed as
    // (x + 1) x 257 >> 16, which is the same for every x up to 255 x 31 + 127; the words stay
    // below 0x8000, so the saturating pack keeps them as they are.
    // The constants sit in the low half of each 32-bit lane, so the high halves stay 0.
    const __m128i low = _mm_set1_epi32(0xFF), bias = _mm_set1_epi32(128),
                  times31 = _mm_set1_epi32(31), times257 = _mm_set1_epi32(257);
    auto level = [&](__m128i channel) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(channel, times31), bias), times257);
    };
    auto pack = [&](__m128i v) { // 4 pixels to 4 words in 32-bit lanes
        const __m128i blue = level(_mm_and_si128(v, low));
        const __m128i green = level(_mm_and_si128(_mm_srli_epi32(v, 8), low));
        const __m128i red = level(_mm_and_si128(_mm_srli_epi32(v, 16), low));
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(red, 10), _mm_slli_epi32(green, 5)), blue);
    };
    for (; i + 8 <= count; i += 8) {
        const __m128i* from = reinterpret_cast<const __m128i*>(pixels + i * 4);
        const __m128i first = pack(_mm_loadu_si128(from)), second = pack(_mm_loadu_si128(from + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i * 2), _mm_packs_epi32(first, second));
    }
#endif
    for (; i < count; ++i) {
        uint32_t bgra;
        std::memcpy(&bgra, pixels + i * 4, 4);
        const uint16_t word = PackRgb15(bgra);
        words[i * 2] = static_cast<uint8_t>(word);
        words[i * 2 + 1] = static_cast<uint8_t>(word >> 8);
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

    // The raw bytes: the 32-bit pixels as they are, or the 15-bit words.
    const uint8_t* raw = pixels.data();
    size_t rawLength = pixels.size();
    std::unique_ptr<uint8_t[]> words;
    if (format == ClipPixelFormat::Rgb15) {
        rawLength = pixels.size() / 4 * 2;
        words = std::make_unique_for_overwrite<uint8_t[]>(rawLength);
        packRgb15(pixels.data(), pixels.size() / 4, words.get());
        raw = words.get();
    }

    // One compressor per writing thread: its tables are set up once, not for every frame.
    static thread_local const Compressor compressor(libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor)
        return false;
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawLength);
    const auto record = std::make_unique_for_overwrite<uint8_t[]>(kClipRecordHeadBytes + bound + 4);
    const size_t packedLength = libdeflate_zlib_compress(
        compressor.get(), raw, rawLength, record.get() + kClipRecordHeadBytes, bound);
    if (packedLength == 0)
        return false;
    words.reset();
    std::vector<uint8_t>().swap(pixels);

    putRecordHead(record.get(), frame.name, frame.width, frame.height, frame.delayMs,
                  static_cast<uint32_t>(format), static_cast<uint32_t>(rawLength),
                  static_cast<uint32_t>(packedLength));
    putU32(record.get() + kClipRecordHeadBytes + packedLength, kClipTailMark);
    const size_t recordLength = kClipRecordHeadBytes + packedLength + 4;

    // Flushed at once: a recording killed at any moment keeps every record written before it.
    return std::fwrite(record.get(), 1, recordLength, file) == recordLength &&
           std::fflush(file) == 0;
}

std::string WriteClip(const ClipFile& clip, const std::string& path) {
    for (const ClipFrame& frame : clip.frames)
        if (frame.dataOffset > clip.bytes.size() ||
            clip.bytes.size() - frame.dataOffset < frame.packedLength)
            return "a frame's packed data lies outside the clip";
    // The clip's own file in movies/: a link planted at its name is replaced, never followed.
    return ReplaceFileWith(path, ReplaceMode::Own, [&clip](int fd) {
        uint8_t head[kClipRecordHeadBytes];
        uint8_t tail[4];
        putU32(tail, kClipTailMark);
        for (const ClipFrame& frame : clip.frames) {
            // Its lengths were checked against the clip's bytes above.
            putRecordHead(head, frame.name, frame.width, frame.height, frame.duration, frame.format,
                          frame.rawLength, frame.packedLength);
            if (!WriteAllBytes(fd, head, sizeof head) ||
                !WriteAllBytes(fd, clip.bytes.data() + frame.dataOffset, frame.packedLength) ||
                !WriteAllBytes(fd, tail, sizeof tail))
                return false;
        }
        return true;
    });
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
    // libdeflate is the fast way for a sound record; on damaged data only zlib reports how much it
    // produced, and that much is used.
    static thread_local const Decompressor decompressor(libdeflate_alloc_decompressor());
    size_t produced = 0;
    if (decompressor == nullptr ||
        libdeflate_zlib_decompress(decompressor.get(), clip.bytes.data() + frame.dataOffset,
                                   frame.packedLength, raw, bufferBytes,
                                   &produced) != LIBDEFLATE_SUCCESS)
        uncompress(raw, &decoded, clip.bytes.data() + frame.dataOffset, frame.packedLength);
    else
        decoded = static_cast<uLongf>(produced);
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
    unpackRgb15(raw, count, pixels);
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
