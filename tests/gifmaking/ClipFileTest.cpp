/*
 * Checks that frames survive the trip to disk and back: appendFrame fills a one-frame store,
 * WriteFrameRecord appends it to a clip, LoadClip finds the records again and DecodeFrame turns
 * one into BGRA pixels. 15-bit frames are compared after packing and unpacking, because that
 * format loses colour, while 32-bit frames must come back exactly. Several tests then alter or cut
 * the file's bytes at known offsets and look at what is kept and reported. The damage counts live
 * in one global array, so a DamageCounter must exist before the load or decode it is to count.
 */
#include "gifmaking/ClipFile.h"
#include "gifmaking/ClipDamage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vp {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Indexed by the numeric value of ClipDamage, so a further kind of damage needs a larger array and
// another term in total().
std::atomic<int> g_damage[3];

void countDamage(ClipDamage damage) {
    ++g_damage[static_cast<int>(damage)];
}

// Counts the damage reports of one test.
class DamageCounter {
public:
    // Clears the counts before installing the handler, so reports of an earlier test cannot show
    // up in this one.
    DamageCounter() {
        for (auto& count : g_damage)
            count = 0;
        // The setter hands back the handler it replaces, and the destructor restores that one.
        m_previous = SetClipDamageHandler(countDamage);
    }
    ~DamageCounter() { SetClipDamageHandler(m_previous); }
    int operator[](ClipDamage damage) const { return g_damage[static_cast<int>(damage)]; }
    int total() const { return g_damage[0] + g_damage[1] + g_damage[2]; }

private:
    ClipDamageHandler m_previous;
};

// Each colour is written 0xAARRGGBB and copied as a 32-bit word, which on a little-endian machine
// gives blue, green, red and the fourth byte: 0x00F80000 becomes 00 00 F8 00.
std::vector<uint8_t> bgraPixels(std::initializer_list<uint32_t> colours) {
    std::vector<uint8_t> pixels(colours.size() * 4);
    size_t i = 0;
    for (uint32_t colour : colours)
        std::memcpy(&pixels[4 * i++], &colour, 4);
    return pixels;
}

// A repeatable pattern. Seeds 1 and 2 differ by 31 in each byte, so frames in the wrong order are
// noticed, and i / 97 shifts what would otherwise repeat after 256 bytes.
std::vector<uint8_t> gradient(int32_t width, int32_t height, uint32_t seed) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + seed * 31 + i / 97);
    return pixels;
}

// Appends one frame to the file and returns the record's size on disk.
bool appendFrame(const std::string& path, int32_t width, int32_t height,
                 std::vector<uint8_t> pixels, ClipPixelFormat format = ClipPixelFormat::Rgb15,
                 std::string name = {}, int32_t delayMs = 125) {
    FrameStore store(1);
    FrameRecord& record = store.frames[0];
    record.name = std::move(name);
    record.width = width;
    record.height = height;
    record.delayMs = delayMs;
    record.pixels = std::move(pixels);
    // Append mode puts the record behind those already in the file, so repeated calls build a clip
    // of several frames.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        return false;
    bool written = WriteFrameRecord(store, file, 0, format);
    std::fclose(file);
    EXPECT_TRUE(store.frames[0].pixels.empty()); // the writer took the pixels
    return written;
}

uint32_t pixelAt(const std::vector<uint8_t>& pixels, size_t i) {
    uint32_t value;
    std::memcpy(&value, &pixels[i * 4], 4);
    return value;
}

// Worked through for 0x12345678: the top byte is ignored, red 0x34 (52) is nearest to level 6,
// green 0x56 (86) to 10 and blue 0x78 (120) to 15, so the word is 6 << 10 | 10 << 5 | 15 = 0x194F.
// Unpacked, level 6 becomes 6 << 3 | 6 >> 2 = 49 = 0x31.
TEST(ClipFile, FifteenBitColourRoundsWhenPackingAndRepeatsBitsWhenUnpacking) {
    // Colour in, word, colour out: black and white stay as they are, every channel lands on the
    // nearest of the 32 levels, and a level comes back with its top bits repeated below.
    const struct {
        uint32_t stored;
        uint16_t word;
        uint32_t decoded;
    } cases[] = {
        {0x00FFFFFF, 0x7FFF, 0xFFFFFFFF}, {0xFFF8F8F8, 0x7BDE, 0xFFF7F7F7},
        {0x00000000, 0x0000, 0xFF000000}, {0xAA030303, 0x0000, 0xFF000000},
        {0x00050505, 0x0421, 0xFF080808}, {0x00FF0000, 0x7C00, 0xFFFF0000},
        {0x0000FF00, 0x03E0, 0xFF00FF00}, {0x000000FF, 0x001F, 0xFF0000FF},
        {0x00808080, 0x4210, 0xFF848484}, {0x007B7B7B, 0x3DEF, 0xFF7B7B7B},
        {0x12345678, 0x194F, 0xFF31527B},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackRgb15(c.stored), c.word) << std::hex << c.stored;
        EXPECT_EQ(UnpackRgb15(c.word), c.decoded) << std::hex << c.word;
    }
    // Every level survives unpacking and packing again, and every channel value comes back within
    // half a level's step of itself.
    for (uint32_t level = 0; level < 32; ++level) {
        const uint16_t word = static_cast<uint16_t>(level << 10 | level << 5 | level);
        EXPECT_EQ(PackRgb15(UnpackRgb15(word)), word) << level;
    }
    for (uint32_t c = 0; c < 256; ++c) {
        const uint32_t back = UnpackRgb15(PackRgb15(c << 16 | c << 8 | c)) & 0xFF;
        // Levels lie 255 / 31, about 8.2, apart, so the nearest one is at most about 4.1 away,
        // which is 4 in whole numbers.
        EXPECT_LE(std::abs(int(back) - int(c)), 4) << c;
    }
}

TEST(ClipFile, WrittenFifteenBitFramesRoundLikeThePackFunction) {
    // 256 pixels with every channel value (and the two other channels apart), so the writer's
    // whole-vector path meets each value.
    TempDir dir;
    std::vector<uint32_t> colours;
    std::vector<uint8_t> frame(256 * 4);
    for (uint32_t c = 0; c < 256; ++c) {
        // 7 is odd, so c * 7 modulo 256 also takes each of the 256 values, but in another order
        // than red and blue; swapped channels would show.
        colours.push_back(0x80000000u | c << 16 | ((c * 7) & 0xFF) << 8 | (255 - c));
        std::memcpy(&frame[c * 4], &colours.back(), 4);
    }
    ASSERT_TRUE(appendFrame("a.clip", 16, 16, frame, ClipPixelFormat::Rgb15));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("a.clip", clip));
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(DecodeFrame(clip, 0, pixels));
    ASSERT_EQ(pixels.size(), colours.size() * 4);
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(pixelAt(pixels, i), UnpackRgb15(PackRgb15(colours[i]))) << i;
    EXPECT_EQ(pixelAt(pixels, 255), 0xFFFFF700u); // c = 255: red 255, green 249 -> 247, blue 0
}

// A record is a 60-byte head, the packed pixels and a 4-byte tail mark. The head holds its own
// mark, 32 bytes of name and six 32-bit numbers: width, height, delay, format, unpacked length and
// packed length. Moving any of them would make existing clips unreadable.
TEST(ClipFile, RecordLayoutIsByteExact) {
    TempDir dir;
    ASSERT_TRUE(appendFrame("a.clip", 2, 1, bgraPixels({0xFFFFFFFF, 0x00F80000}),
                            ClipPixelFormat::Rgb15, "2014.01.14.11.06.50", 125));
    std::string bytes = ReadFile("a.clip");
    ASSERT_GE(bytes.size(), 64u);
    EXPECT_EQ(bytes.substr(0, 4), "daeh");
    std::string name = "2014.01.14.11.06.50";
    EXPECT_EQ(bytes.substr(4, 32), name + std::string(32 - name.size(), '\0'));
    auto u32 = [&](size_t at) {
        uint32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    EXPECT_EQ(u32(36), 2u);
    EXPECT_EQ(u32(40), 1u);
    EXPECT_EQ(u32(44), 125u);
    EXPECT_EQ(u32(48), 1u); // 15-bit
    EXPECT_EQ(u32(52), 4u); // two words
    uint32_t packed = u32(56);
    ASSERT_EQ(bytes.size(), 64u + packed);
    EXPECT_EQ(bytes.substr(60 + packed), "liat");
    EXPECT_EQ(static_cast<uint8_t>(bytes[60]), 0x78); // a zlib stream
}

TEST(ClipFile, ThreeFramesLoadInOrderAndDecodeBothFormats) {
    TempDir dir;
    DamageCounter damage;
    std::vector<uint8_t> first = gradient(5, 3, 1), second = gradient(5, 3, 2),
                         third = gradient(5, 3, 3);
    ASSERT_TRUE(appendFrame("a.clip", 5, 3, first, ClipPixelFormat::Rgb15, "", 83));
    ASSERT_TRUE(appendFrame("a.clip", 5, 3, second, ClipPixelFormat::Bgra32, "", 142));
    ASSERT_TRUE(appendFrame("a.clip", 5, 3, third, ClipPixelFormat::Rgb15, "", 125));

    ClipFile clip;
    ASSERT_TRUE(LoadClip("a.clip", clip));
    ASSERT_EQ(clip.frames.size(), 3u);
    EXPECT_EQ(clip.bytes.size(), std::filesystem::file_size("a.clip"));
    // Records follow each other without gaps, so the next starts after 60 bytes of head, the
    // packed data and 4 bytes of tail.
    size_t recordStart = 0;
    for (const ClipFrame& frame : clip.frames) {
        EXPECT_EQ(frame.dataOffset, recordStart + 60);
        EXPECT_EQ(frame.name, "");
        EXPECT_EQ(frame.width, 5);
        EXPECT_EQ(frame.height, 3);
        recordStart += 64 + frame.packedLength;
    }
    EXPECT_EQ(clip.frames[0].duration, 83);
    EXPECT_EQ(clip.frames[1].duration, 142);
    EXPECT_EQ(clip.frames[0].rawLength, 30u);
    EXPECT_EQ(clip.frames[1].rawLength, 60u);

    std::vector<uint8_t> pixels;
    ASSERT_TRUE(DecodeFrame(clip, 1, pixels));
    EXPECT_EQ(pixels, second); // 32-bit frames come back exactly, fourth byte included
    // The 15-bit frames have lost their low bits and their fourth byte, so they are compared with
    // what packing and unpacking makes of the original.
    for (int index : {0, 2}) {
        ASSERT_TRUE(DecodeFrame(clip, index, pixels));
        const std::vector<uint8_t>& original = index == 0 ? first : third;
        ASSERT_EQ(pixels.size(), original.size());
        for (size_t i = 0; i < pixels.size() / 4; ++i)
            EXPECT_EQ(pixelAt(pixels, i), UnpackRgb15(PackRgb15(pixelAt(original, i))));
    }
    EXPECT_EQ(damage.total(), 0);
}

// With one frame in the clip, -1 and 1 lie just outside either end of the valid range. A failed
// call must leave the caller's buffer as it was.
TEST(ClipFile, DecodeOutOfRangeLeavesThePixelsAlone) {
    TempDir dir;
    ASSERT_TRUE(appendFrame("a.clip", 1, 1, bgraPixels({0xFF102030})));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("a.clip", clip));
    std::vector<uint8_t> pixels{1, 2, 3};
    EXPECT_FALSE(DecodeFrame(clip, -1, pixels));
    EXPECT_FALSE(DecodeFrame(clip, 1, pixels));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2, 3}));
}

// A wrong mark is reported while loading but does not stop it: the lengths in the head are intact,
// so the following record is still found and the marked frame still decodes.
TEST(ClipFile, DamagedMarksAreReportedAndTheRecordsKept) {
    TempDir dir;
    DamageCounter damage;
    ASSERT_TRUE(appendFrame("a.clip", 4, 4, gradient(4, 4, 1)));
    ASSERT_TRUE(appendFrame("a.clip", 4, 4, gradient(4, 4, 2)));
    ASSERT_TRUE(appendFrame("a.clip", 4, 4, gradient(4, 4, 3)));
    std::string bytes = ReadFile("a.clip");
    ClipFile clean;
    ASSERT_TRUE(LoadClip("a.clip", clean));
    size_t second = clean.frames[1].dataOffset - 60;
    bytes[second] = 'X';                                                    // head mark of frame 1
    bytes[clean.frames[2].dataOffset + clean.frames[2].packedLength] = 'X'; // tail of frame 2
    WriteFile("a.clip", bytes);

    ClipFile clip;
    ASSERT_TRUE(LoadClip("a.clip", clip));
    EXPECT_EQ(clip.frames.size(), 3u);
    EXPECT_EQ(damage[ClipDamage::HeadMark], 1);
    EXPECT_EQ(damage[ClipDamage::TailMark], 1);
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(DecodeFrame(clip, 1, pixels));
    EXPECT_EQ(pixels.size(), 64u);
}

// An incomplete last record is dropped without a damage report. The cuts leave 10 bytes of its
// head, then 3 bytes of its data (60 + 3), then everything but the last byte of the tail mark.
TEST(ClipFile, ARecordCutShortIsDroppedAndEveryCompleteFrameKept) {
    TempDir dir;
    DamageCounter damage;
    for (uint32_t seed = 1; seed <= 3; ++seed)
        ASSERT_TRUE(appendFrame("a.clip", 8, 8, gradient(8, 8, seed)));
    const std::string whole = ReadFile("a.clip");
    ClipFile clean;
    ASSERT_TRUE(LoadClip("a.clip", clean));
    const size_t thirdStart = clean.frames[2].dataOffset - 60;

    // Cut inside the third record's head, its data and its tail mark: two frames remain each time.
    for (size_t cut : {thirdStart + 10, thirdStart + 63, whole.size() - 1}) {
        WriteFile("a.clip", whole.substr(0, cut));
        ClipFile clip;
        ASSERT_TRUE(LoadClip("a.clip", clip));
        EXPECT_EQ(clip.frames.size(), 2u) << cut;
    }
    // A packed length that points far beyond the file is never followed.
    std::string huge = whole;
    // Offset 59 is the highest byte of the little-endian packed length, so the record now claims
    // more than two billion bytes.
    huge[thirdStart + 59] = '\x7F';
    WriteFile("a.clip", huge);
    ClipFile clip;
    ASSERT_TRUE(LoadClip("a.clip", clip));
    EXPECT_EQ(clip.frames.size(), 2u);
    EXPECT_EQ(damage.total(), 0);
}

// DecodeFrame still succeeds when the head's unpacked length is wrong: it reports the difference
// and gives the pixels that did unpack.
TEST(ClipFile, DecodedLengthMismatchIsReportedAndWhatDecodedIsUsed) {
    TempDir dir;
    DamageCounter damage;
    ASSERT_TRUE(appendFrame("a.clip", 2, 2, gradient(2, 2, 1)));
    std::string bytes = ReadFile("a.clip");
    bytes[52] = 16; // claims 16 raw bytes, the data holds 8
    WriteFile("a.clip", bytes);
    ClipFile clip;
    ASSERT_TRUE(LoadClip("a.clip", clip));
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(DecodeFrame(clip, 0, pixels));
    EXPECT_EQ(damage[ClipDamage::DecodedLength], 1);
    EXPECT_EQ(pixels.size(), 16u); // 8 bytes of 15-bit colour = 4 pixels

    // A raw length far beyond what the data can hold is not allocated, only reported.
    bytes[52] = 0;
    bytes[55] = 0x7F;
    WriteFile("a.clip", bytes);
    ASSERT_TRUE(LoadClip("a.clip", clip));
    ASSERT_TRUE(DecodeFrame(clip, 0, pixels));
    // The counter runs on through the whole test, so the second decode brings it to 2.
    EXPECT_EQ(damage[ClipDamage::DecodedLength], 2);
    EXPECT_EQ(pixels.size(), 16u);
}

// An empty file is a valid clip without frames, whereas a missing one is a failure; either way the
// clip holds no frames afterwards.
TEST(ClipFile, EmptyAndMissingFiles) {
    TempDir dir;
    WriteFile("empty.clip", "");
    ClipFile clip;
    EXPECT_TRUE(LoadClip("empty.clip", clip));
    EXPECT_TRUE(clip.frames.empty());
    EXPECT_FALSE(LoadClip("missing.clip", clip));
    EXPECT_TRUE(clip.frames.empty());
}

// The 32-byte name field ends in a zero, which leaves 31. Cutting the Chinese name there would
// split its eleventh character after one byte, so it is cut back to 30 bytes, ten whole
// characters. A name of exactly 31 bytes is kept.
TEST(ClipFile, LongNamesAreCutTo31BytesOnACharacterBoundary) {
    TempDir dir;
    const std::string ascii(40, 'n');
    const std::string chinese = "录制录制录制录制录制录制"; // 36 bytes, 3 per character
    ASSERT_TRUE(appendFrame("a.clip", 1, 1, bgraPixels({0}), ClipPixelFormat::Rgb15, ascii));
    ASSERT_TRUE(appendFrame("a.clip", 1, 1, bgraPixels({0}), ClipPixelFormat::Rgb15, chinese));
    ASSERT_TRUE(
        appendFrame("a.clip", 1, 1, bgraPixels({0}), ClipPixelFormat::Rgb15, std::string(31, 'x')));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("a.clip", clip));
    ASSERT_EQ(clip.frames.size(), 3u);
    EXPECT_EQ(clip.frames[0].name, std::string(31, 'n'));
    EXPECT_EQ(clip.frames[1].name, chinese.substr(0, 30));
    EXPECT_EQ(clip.frames[2].name, std::string(31, 'x'));
}

TEST(ClipFile, TinyFramesPackIntoValidRecords) {
    TempDir dir;
    // One pixel of 15-bit colour is 2 bytes, which zlib expands well beyond a 4-byte buffer.
    ASSERT_TRUE(appendFrame("a.clip", 1, 1, bgraPixels({0xFF848484})));
    // A frame without pixels still makes a complete record, which loads as a frame and decodes
    // successfully to nothing.
    ASSERT_TRUE(appendFrame("a.clip", 0, 0, {}));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("a.clip", clip));
    ASSERT_EQ(clip.frames.size(), 2u);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(DecodeFrame(clip, 0, pixels));
    EXPECT_EQ(pixelAt(pixels, 0), 0xFF848484u);
    ASSERT_TRUE(DecodeFrame(clip, 1, pixels));
    EXPECT_TRUE(pixels.empty());
}

TEST(ClipFile, DecodingIntoAnEmptyBufferWritesNothing) {
    TempDir dir;
    // A 32-bit record with data but no size, as a damaged clip's first frame: the conversion's
    // buffer for it is empty, without an address.
    ASSERT_TRUE(appendFrame("a.clip", 0, 0, bgraPixels({1, 2}), ClipPixelFormat::Bgra32));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("a.clip", clip));
    std::vector<uint8_t> scratch;
    // The record holds 8 bytes of pixels, but the destination has neither room nor an address; the
    // result 0 says that nothing was written.
    EXPECT_EQ(DecodeFrameInto(clip, 0, nullptr, 0, scratch), 0);
}

// The stream is open for reading, so writing to it fails. The writer has to report that, yet it
// takes the pixels all the same: the caller cannot write the same record again.
TEST(ClipFile, AFailedWriteIsReported) {
    std::FILE* readOnly = std::fopen("/dev/null", "rb");
    ASSERT_NE(readOnly, nullptr);
    FrameStore store(1);
    store.frames[0].width = 1;
    store.frames[0].height = 1;
    store.frames[0].pixels = bgraPixels({0});
    EXPECT_FALSE(WriteFrameRecord(store, readOnly, 0, ClipPixelFormat::Rgb15));
    EXPECT_TRUE(store.frames[0].pixels.empty());
    std::fclose(readOnly);
}

} // namespace
} // namespace vp
