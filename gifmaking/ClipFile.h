// The clip file: frame records back to back, each a 60-byte head ("daeh", a 32-byte name, width,
// height, duration, format, raw and packed length, all little-endian), the zlib-packed pixels and
// the tail mark "liat". Recordings write 15-bit pixels; readers accept 32-bit ones too. The same
// records make up the thumbnail database. Loading and writing use one thread per clip; a loaded
// clip is only read, so several threads may decode its frames at once.
#pragma once

#include "gifmaking/FrameStore.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vp {

enum class ClipPixelFormat : uint32_t {
    Bgra32 = 0, // 4 bytes per pixel: blue, green, red, fourth byte
    Rgb15 = 1,  // one 16-bit word per pixel: red bits 10-14, green 5-9, blue 0-4
};

inline constexpr uint32_t kClipHeadMark = 0x68656164; // "daeh" on disk
inline constexpr uint32_t kClipTailMark = 0x7461696C; // "liat" on disk
inline constexpr size_t kClipNameBytes = 32;
inline constexpr size_t kClipRecordHeadBytes = 60;

struct ClipFrame {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    int32_t duration = 0; // milliseconds
    uint32_t format = 0;
    uint32_t rawLength = 0;
    uint32_t packedLength = 0;
    size_t dataOffset = 0; // of the packed data within ClipFile::bytes
};

struct ClipFile {
    std::string path;
    std::vector<uint8_t> bytes; // the whole file; frames are unpacked from it on demand
    std::vector<ClipFrame> frames;
};

// Appends record `index` of the store to `file` and frees the record's pixels (they belong to the
// writer from the call on). Names of 32 bytes or more are cut to 31 bytes without splitting a
// character. The record is handed to the system before the call returns. Returns false when the
// pixels cannot be packed (nothing written) or written (part of the record may have reached the
// file).
bool WriteFrameRecord(FrameStore& store, std::FILE* file, int32_t index, ClipPixelFormat format);

// Writes the clip's frames to `path` as a clip file: each record's head from the frame itself (its
// name, size, duration, format and lengths), its packed bytes from clip.bytes and the tail mark,
// so that LoadClip reads back the same frames. The records go to a new file beside `path`
// ("<path>.tmp") which, once complete and on the disk, is renamed over `path`: a crash or a full
// disk leaves either the old file or the new one. Returns the empty text on success, else why it
// failed, in words (`path` is then as it was). Any thread.
std::string WriteClip(const ClipFile& clip, const std::string& path);

enum class FileOpenMode { Read, Append };

// Opens a regular file for reading, or for appending (created when missing). A folder, a pipe, a
// device or anything else that is not a regular file fails at once, as a missing file does.
std::FILE* OpenRegularFile(const std::string& path, FileOpenMode mode);

// Reads the whole file and parses its records. A damaged mark is reported and the record is kept;
// a record that runs past the end of the file (a recording cut short) is dropped and parsing stops,
// so every complete frame before it stays. False when the file cannot be read or is not a regular
// file.
bool LoadClip(const std::string& path, ClipFile& clip);
// The same parsing over bytes already in memory, which become the clip's `bytes` (path kept).
void LoadClipBytes(std::vector<uint8_t> bytes, ClipFile& clip);
// The whole file in one read, as LoadClip takes it; false (bytes empty) when it cannot be read.
bool ReadClipBytes(const std::string& path, std::vector<uint8_t>& bytes);

// The frame as 32-bit pixels, bottom row first. False for an index out of range (pixels
// untouched). A decoded length that differs from the record's is reported; what was decoded is
// returned, so the result may be shorter than width x height x 4.
bool DecodeFrame(const ClipFile& clip, int32_t index, std::vector<uint8_t>& pixels);

// DecodeFrame straight into a caller's buffer of `capacity` bytes, for readers that decode many
// frames: `scratch` holds the unpacked record between calls. Returns the bytes of pixels written
// (at most capacity; less for a short record), or -1 for an index out of range. With
// `lengthDamaged` given, a decoded length that differs from the record's is not reported but
// noted there (true or false), for readers that decode on helper threads and report afterwards.
int64_t DecodeFrameInto(const ClipFile& clip, int32_t index, uint8_t* pixels, size_t capacity,
                        std::vector<uint8_t>& scratch, bool* lengthDamaged = nullptr);

// zlib cannot expand data by more than about 1032:1, so a record of `packedLength` packed bytes
// never unpacks to more than this; anything a record claims beyond it comes from damage.
inline constexpr uint64_t MaxUnpackedBytes(uint32_t packedLength) {
    return uint64_t{packedLength} * 1032 + 1024;
}

// 15-bit colour: each channel is rounded to the nearest of the 32 levels a word can hold, and
// unpacked by repeating its top bits in the low ones, so that 31 comes back as 255 and black and
// white stay what they were. Rounding as (c x 31 + 127) / 255 picks the level whose unpacked value
// is nearest to c.
constexpr uint32_t RoundTo5Bits(uint32_t channel) {
    return (channel * 31 + 127) / 255;
}
constexpr uint32_t Expand5Bits(uint32_t level) {
    return (level << 3) | (level >> 2);
}
constexpr uint16_t PackRgb15(uint32_t bgra) {
    return static_cast<uint16_t>(RoundTo5Bits((bgra >> 16) & 0xFF) << 10 |
                                 RoundTo5Bits((bgra >> 8) & 0xFF) << 5 | RoundTo5Bits(bgra & 0xFF));
}
constexpr uint32_t UnpackRgb15(uint16_t word) {
    uint32_t red = (word >> 10) & 31, green = (word >> 5) & 31, blue = word & 31;
    return 0xFF000000u | Expand5Bits(red) << 16 | Expand5Bits(green) << 8 | Expand5Bits(blue);
}

} // namespace vp
