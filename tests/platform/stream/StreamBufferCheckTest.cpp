// The compositor's numbers about a buffer, made up: what is refused, and what is read of the rest.
#include "platform/stream/StreamBufferCheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

namespace vp {
namespace {

// A 4 x 3 stream in a 64-byte-stride mapping of exactly three rows.
constexpr uint32_t kWidth = 4;
constexpr uint32_t kHeight = 3;
constexpr int32_t kStride = 64;
// 64 * 3 = 192 bytes. A row of four pixels uses 16 of its 64 bytes; the rest is padding.
constexpr uint32_t kMapped = kStride * kHeight;

struct Case {
    const char* name;
    std::function<void(StreamBufferFacts&)> change;
    bool accepted;
    // Left, top, right and bottom edges, whereas the crop in the facts is a position and a size.
    // The empty default is expected where no crop applies.
    Rect crop = {}; // the crop the picture keeps, when accepted
};

class StreamBufferCheckCases : public ::testing::TestWithParam<Case> {};

// Starts from facts that would be accepted and lets each case alter them, so a refusal comes from
// that alteration alone.
TEST_P(StreamBufferCheckCases, RefusesWhatCannotBeReadSafely) {
    std::vector<uint8_t> mapping(kMapped + 64, 0); // room past the mapping: reads must not go there
    StreamBufferFacts facts;
    facts.data = mapping.data();
    facts.maxSizeBytes = kMapped;
    facts.chunkSizeBytes = kMapped;
    facts.chunkStride = kStride;
    facts.streamWidth = kWidth;
    facts.streamHeight = kHeight;
    // Runs after the defaults are set, so that a case can override whichever it needs.
    GetParam().change(facts);

    StreamBuffer picture;
    ASSERT_EQ(CheckStreamBuffer(facts, picture), GetParam().accepted);
    if (!GetParam().accepted)
        return;
    EXPECT_EQ(picture.crop, GetParam().crop);
    // Whatever was accepted is read only inside the mapping.
    const uint8_t* start = static_cast<const uint8_t*>(facts.data);
    // Taken from the facts as altered, not from the vector, whose spare bytes lie outside the
    // mapping.
    const uint8_t* end = start + facts.maxSizeBytes;
    EXPECT_GE(picture.data, start);
    // The last row needs only its pixels, not a full stride. With offset 16 and stride 48 the end
    // is 16 + 2 * 48 + 16 = 128, within 192. The 64-bit product keeps a large stride from
    // overflowing.
    EXPECT_LE(picture.data + int64_t(picture.stride) * (picture.height - 1) + picture.width * 4,
              end);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(UprightSize(picture, w, h));
    std::vector<uint8_t> out;
    // Asks for the whole picture, so the copy really goes over the accepted rows.
    EXPECT_TRUE(CopyStreamRegion(picture, Rect{0, 0, w, h}, out));
}

using F = StreamBufferFacts;
// The last argument names each test after its case, so case names must be unique and fit for a
// test name.
INSTANTIATE_TEST_SUITE_P(
    , StreamBufferCheckCases,
    ::testing::Values(
        Case{"Whole", [](F&) {}, true},
        Case{"StrideZeroMeansPacked", [](F& f) { f.chunkStride = 0; }, true},
        Case{"OffsetTakenModuloTheMapping",
             [](F& f) {
                 // 192 * 5 + 16 = 976, which is 16 modulo 192. That leaves 176 bytes, and three
                 // rows of 48 take 144.
                 f.chunkOffset = kMapped * 5 + 16;
                 f.chunkSizeBytes = kMapped - 16;
                 f.chunkStride = 48;
             },
             true},
        Case{"NoMapping", [](F& f) { f.data = nullptr; }, false},
        Case{"MaxSizeZero", [](F& f) { f.maxSizeBytes = 0; }, false},
        Case{"ChunkEmpty", [](F& f) { f.chunkSizeBytes = 0; }, false},
        Case{"Corrupted", [](F& f) { f.corrupted = true; }, false},
        Case{"ChunkPastItsData", [](F& f) { f.chunkOffset = 16; }, false},
        Case{"ChunkLargerThanTheMapping", [](F& f) { f.chunkSizeBytes = UINT32_MAX; }, false},
        Case{"RowsPastTheMapping", [](F& f) { f.chunkStride = kStride * 2; }, false},
        Case{"StrideShorterThanARow", [](F& f) { f.chunkStride = kWidth * 4 - 1; }, false},
        Case{"StrideNegative", [](F& f) { f.chunkStride = -kStride; }, false},
        Case{"StrideNearIntMax",
             [](F& f) {
                 // Two strides and a last row of 16 bytes come to 4294967310, just past the
                 // largest 32-bit size of 4294967295. In 32-bit arithmetic the sum would wrap to
                 // 14 and seem to fit.
                 f.chunkStride = INT32_MAX;
                 f.maxSizeBytes = UINT32_MAX;
                 f.chunkSizeBytes = UINT32_MAX;
             },
             false},
        Case{"WidthZero", [](F& f) { f.streamWidth = 0; }, false},
        Case{"WidthBeyondWhatWasAsked", [](F& f) { f.streamWidth = UINT32_MAX / 2; }, false},
        Case{"HeightBeyondWhatWasAsked", [](F& f) { f.streamHeight = kStreamSideMaxPixels + 1; },
             false},
        Case{"TransformUndefined", [](F& f) { f.transform = 8; }, false},
        Case{"CropInside",
             [](F& f) {
                 // Right edge 1 + 2 = 3, bottom edge 1 + 1 = 2.
                 f.crop = F::Crop{1, 1, 2, 1};
             },
             true, Rect{1, 1, 3, 2}},
        Case{"CropPartlyOutsideIsCut",
             [](F& f) {
                 // Spans -2 to 1 across and 1 to 10 down; cut to the 4 x 3 picture, that leaves 0
                 // to 1 and 1 to 3.
                 f.crop = F::Crop{-2, 1, 3, 9};
             },
             true, Rect{0, 1, 1, 3}},
        Case{"CropWhollyOutside",
             [](F& f) {
                 // Column 4 is the first past the picture, so the crop touches its edge but shares
                 // no pixel with it.
                 f.crop = F::Crop{4, 0, 2, 2};
             },
             false},
        Case{"CropNearIntMax",
             [](F& f) {
                 // Position plus width exceeds the 32-bit signed range, so the edge needs wider
                 // arithmetic.
                 f.crop = F::Crop{INT32_MAX - 1, 0, 10, 1};
             },
             false},
        Case{"CropSizeBeyondInt",
             [](F& f) {
                 // The width does not fit a signed 32-bit integer and would turn negative if
                 // narrowed before the cut. The crop covers the whole picture and is reported as
                 // such, not as the empty default.
                 f.crop = F::Crop{0, 0, uint32_t(INT32_MAX) + 2, UINT32_MAX};
             },
             true, Rect{0, 0, int(kWidth), int(kHeight)}},
        Case{"CropEmptyIsNoCrop",
             [](F& f) {
                 // A crop without size is ignored and the picture accepted, unlike one with a size
                 // that lies wholly outside.
                 f.crop = F::Crop{2, 2, 0, 0};
             },
             true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp
