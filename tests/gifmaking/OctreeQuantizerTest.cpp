/*
 * Checks the octree quantiser on hand-computed cases and against a plain implementation of the
 * same algorithm. Colours go in singly or as images, the tree folds nodes whenever a 256th leaf
 * appears, and GetPalette then turns the leaves into entries. Tests that map colours take the
 * palette first, since the indexes they expect are those of its entries. The small cases pin down
 * which node is folded and what colour results; the large one compares leaf counts, palettes and
 * mappings on whole frames.
 */
#include "gifmaking/OctreeQuantizer.h"
#include "tests/gifmaking/ReferenceQuantizer.h"
#include "tests/gifmaking/TestFrames.h"

#include <gtest/gtest.h>

#include <random>

namespace vp {
namespace {

using testing::Frame;
using testing::ReferenceQuantizer;

// Entries are in the order blue, green, red, 0. They start zeroed, so unused entries of two
// palettes compare equal byte by byte.
struct Palette {
    uint8_t entries[256][4] = {};
    uint32_t count = 0;
};

Palette paletteOf(OctreeQuantizer& quantizer) {
    Palette palette;
    quantizer.GetPalette(palette.entries, palette.count);
    return palette;
}

void addPixels(OctreeQuantizer& quantizer, uint8_t red, uint8_t green, uint8_t blue, int count) {
    for (int i = 0; i < count; ++i)
        quantizer.AddColor(red, green, blue);
}

TEST(OctreeQuantizer, OneColourManyTimesIsOneEntry) {
    OctreeQuantizer quantizer;
    // 64 pixels of 4 bytes, added below as an 8 x 8 image. Together with the three single pixels
    // that makes 67 of one colour, whose average is still exactly that colour.
    Frame frame(64 * 4);
    testing::fill(frame, 0xFF123456u);
    quantizer.AddImage(frame.data(), 8, 8);
    addPixels(quantizer, 0x12, 0x34, 0x56, 3);
    Palette palette = paletteOf(quantizer);
    ASSERT_EQ(palette.count, 1u);
    EXPECT_EQ(palette.entries[0][0], 0x56);
    EXPECT_EQ(palette.entries[0][1], 0x34);
    EXPECT_EQ(palette.entries[0][2], 0x12);
    EXPECT_EQ(palette.entries[0][3], 0);
    EXPECT_EQ(palette.entries[1][2], 0) << "entries after the last leaf stay untouched";
    EXPECT_EQ(quantizer.MapColor(0x12, 0x34, 0x56), 0);
}

// Two level-7 nodes A (children 0,0,0 and 0,0,1) and B (0,0,2 and 0,0,3) among 252 heavier ones;
// the 256th leaf starts the one reduction, which must fold the lighter of A and B, or the one
// nearer the head of the list (created later) when they weigh the same.
struct FoldCase {
    const char* name;
    bool aFirst;        // A's node is created before B's
    int a0, a1, b2, b3; // pixels of (0,0,0), (0,0,1), (0,0,2), (0,0,3); b3 includes the last one
    bool foldsA;
};

// googletest finds this through the namespace of FoldCase and prints the name in place of the raw
// bytes.
void PrintTo(const FoldCase& c, std::ostream* out) {
    *out << c.name;
}

class OctreeFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(OctreeFold, FoldsTheLightestNodeOfTheDeepestLevel) {
    const FoldCase& c = GetParam();
    OctreeQuantizer quantizer;
    auto addA = [&] {
        addPixels(quantizer, 0, 0, 0, c.a0);
        addPixels(quantizer, 0, 0, 1, c.a1);
    };
    if (c.aFirst)
        addA();
    addPixels(quantizer, 0, 0, 2, c.b2);
    if (!c.aFirst)
        addA();
    // The fillers differ by at least 2 in red or green, so each has a level-7 node of its own
    // weighing 10, more than A or B in the cases below. With the three leaves of A and B that
    // makes 255, one short of a reduction.
    for (int i = 0; i < 252; ++i)
        addPixels(quantizer, uint8_t((i % 128) * 2), uint8_t(2 + (i / 128) * 2), 0, 10);
    EXPECT_EQ(quantizer.leafCount(), 255u);
    addPixels(quantizer, 0, 0, 3, 1); // leaf 256: one reduction
    EXPECT_EQ(quantizer.leafCount(), 255u);
    // These pixels come after the choice has been made and so cannot influence it.
    addPixels(quantizer, 0, 0, 3, c.b3 - 1);

    Palette palette = paletteOf(quantizer);
    ASSERT_EQ(palette.count, 255u);
    // Two colours share an index exactly when their leaves were merged, since separate leaves get
    // separate entries.
    bool aFolded = quantizer.MapColor(0, 0, 0) == quantizer.MapColor(0, 0, 1);
    bool bFolded = quantizer.MapColor(0, 0, 2) == quantizer.MapColor(0, 0, 3);
    EXPECT_EQ(aFolded, c.foldsA);
    EXPECT_EQ(bFolded, !c.foldsA);
    // The folded leaf holds the pixel-weighted average (integer division) of what it absorbed.
    uint8_t folded = c.foldsA ? quantizer.MapColor(0, 0, 0) : quantizer.MapColor(0, 0, 2);
    // For A only (0,0,1) adds blue: ThreeBeforeFive gives 1 / 3 = 0. For B, TieFoldsTheNewer gives
    // (2 x 3 + 3) / 4 = 2. The formula for B counts one pixel of (0,0,3), so a new case that folds
    // B needs b3 = 1.
    int expectedBlue = c.foldsA ? c.a1 / (c.a0 + c.a1) : (2 * c.b2 + 3) / (c.b2 + 1);
    EXPECT_EQ(palette.entries[folded][0], expectedBlue);
}

// In the tie cases both nodes weigh 4 and the order of creation decides. The names become part of
// the test names, so they must be unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, OctreeFold,
                         ::testing::Values(FoldCase{"ThreeBeforeFive", true, 2, 1, 4, 1, true},
                                           FoldCase{"FiveBeforeThree", false, 2, 1, 4, 1, true},
                                           FoldCase{"ThreeAfterFive", true, 1, 4, 2, 1, false},
                                           FoldCase{"TieFoldsTheNewer", true, 2, 2, 3, 1, false},
                                           FoldCase{"TieFoldsTheNewerOtherOrder", false, 2, 2, 3, 1,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OctreeQuantizer, TwoHundredFiftySixColoursFoldToTwoHundredFiftyFive) {
    OctreeQuantizer quantizer;
    Frame frame(256 * 4);
    // Reds 0 to 255, one pixel each: neighbours such as 254 and 255 differ in the lowest bit alone
    // and share a level-7 node.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t colour = 0xFF000000u | i << 16;
        std::memcpy(&frame[i * 4], &colour, 4);
    }
    quantizer.AddImage(frame.data(), 1, 256);
    Palette palette = paletteOf(quantizer);
    ASSERT_EQ(palette.count, 255u);
    // Every level-7 node weighs 2: the newest (254 and 255) is folded.
    uint8_t index = quantizer.MapColor(254, 0, 0);
    EXPECT_EQ(index, quantizer.MapColor(255, 0, 0));
    EXPECT_EQ(palette.entries[index][2], (254 + 255) / 2);
    EXPECT_NE(quantizer.MapColor(252, 0, 0), quantizer.MapColor(253, 0, 0));
}

// Indexes follow the order of the tree, not of insertion: black lies under the first child and
// gets 0, although 0x80 was added before it.
TEST(OctreeQuantizer, ColourNeverAddedMapsAlongItsPath) {
    OctreeQuantizer quantizer;
    addPixels(quantizer, 0x80, 0, 0, 1);
    addPixels(quantizer, 0x00, 0, 0, 1);
    paletteOf(quantizer);
    EXPECT_EQ(quantizer.MapColor(0x80, 0, 0), 1);
    // 0x40 goes along with black at the top bit but needs a child for bit 6 that does not exist,
    // and a broken path gives index 0.
    EXPECT_EQ(quantizer.MapColor(0x40, 0, 0), 0) << "path leaves the tree";
    // 0x81 follows 0x80 down to the last bit and finds no leaf there. The answer is 0 and not the
    // neighbouring entry 1, since mapping does not search for the nearest colour.
    EXPECT_EQ(quantizer.MapColor(0x81, 0, 0), 0) << "path leaves the tree below the first levels";
}

TEST(OctreeQuantizer, EmptyTreeMapsToZero) {
    OctreeQuantizer quantizer;
    Palette palette = paletteOf(quantizer);
    EXPECT_EQ(palette.count, 0u);
    EXPECT_EQ(quantizer.MapColor(1, 2, 3), 0);
    EXPECT_EQ(OctreeQuantizer::MapTable(quantizer).map(0x010203), 0);
}

// The fast quantiser gives the palette and indexes of the plain algorithm, on frames of every
// kind the conversion feeds it: noise, 15-bit noise, screen-like pictures and a mix.
TEST(OctreeQuantizer, MatchesThePlainAlgorithm) {
    struct Input {
        const char* name;
        std::vector<Frame> frames;
    };
    // Unequal odd sides, so that swapped height and width or an assumed row padding would show up.
    const int32_t width = 61, height = 37;
    std::vector<Input> inputs;
    inputs.push_back({"noise", {}});
    inputs.push_back({"noise15", {}});
    inputs.push_back({"screen", {}});
    for (uint32_t i = 0; i < 6; ++i) {
        inputs[0].frames.push_back(testing::randomFrame(width, height, i));
        Frame reduced = testing::randomFrame(width, height, 100 + i);
        for (size_t p = 0; p < reduced.size(); p += 4) {
            uint32_t value;
            std::memcpy(&value, &reduced[p], 4);
            // Going through 15 bits makes many colours coincide. Odd frames are also masked to
            // channels of at most 0x3F, which crowds them into one corner of the tree.
            value = UnpackRgb15(PackRgb15(value)) & ((i & 1) ? 0xFF3F3F3Fu : 0xFFFFFFFFu);
            std::memcpy(&reduced[p], &value, 4);
        }
        inputs[1].frames.push_back(reduced);
        inputs[2].frames.push_back(testing::screenFrame(width, height, int32_t(i)));
    }
    inputs.push_back(
        {"mixed",
         {inputs[2].frames[0], inputs[0].frames[1], inputs[1].frames[2], inputs[2].frames[3]}});

    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        OctreeQuantizer fast;
        ReferenceQuantizer reference;
        for (const Frame& frame : input.frames) {
            fast.AddImage(frame.data(), height, width);
            reference.addImage(frame.data(), height, width);
            // Compared after every frame, so a difference is reported at the frame where the two
            // trees part.
            ASSERT_EQ(fast.leafCount(), reference.leafCount());
        }
        Palette fastPalette = paletteOf(fast), referencePalette;
        reference.getPalette(referencePalette.entries, referencePalette.count);
        ASSERT_EQ(fastPalette.count, referencePalette.count);
        // Covers all 256 entries, including the unused ones, which neither quantiser may touch.
        ASSERT_EQ(0, std::memcmp(fastPalette.entries, referencePalette.entries,
                                 sizeof fastPalette.entries));

        // Built after the palette was taken, because the table answers with palette indexes.
        const OctreeQuantizer::MapTable table(fast);
        // A fixed seed makes a failure repeatable.
        std::mt19937 random(5);
        auto check = [&](uint32_t colour) {
            uint8_t red = uint8_t(colour >> 16), green = uint8_t(colour >> 8),
                    blue = uint8_t(colour);
            uint8_t expected = reference.mapColor(red, green, blue);
            ASSERT_EQ(fast.MapColor(red, green, blue), expected) << std::hex << colour;
            // The table gets a whole pixel value, and its top byte must not influence the result.
            ASSERT_EQ(table.map(colour | 0xAB000000u), expected) << std::hex << colour;
        };
        // Most random colours were never added, so they test broken paths and folded leaves; the
        // loop after this one tests the colours that were added.
        for (int i = 0; i < 200000; ++i)
            check(random() & 0xFFFFFF);
        for (const Frame& frame : input.frames)
            for (size_t p = 0; p < frame.size(); p += 4)
                check(uint32_t(frame[p]) | uint32_t(frame[p + 1]) << 8 |
                      uint32_t(frame[p + 2]) << 16);
    }
}

// After Release the object must work like a new one: a single colour gives one entry, with nothing
// left of the 255 leaves from before.
TEST(OctreeQuantizer, ReleaseEmptiesTheTree) {
    OctreeQuantizer quantizer;
    Frame frame = testing::randomFrame(20, 20, 3);
    quantizer.AddImage(frame.data(), 20, 20);
    EXPECT_EQ(quantizer.leafCount(), 255u);
    quantizer.Release();
    EXPECT_EQ(quantizer.leafCount(), 0u);
    addPixels(quantizer, 9, 9, 9, 2);
    EXPECT_EQ(paletteOf(quantizer).count, 1u);
}

} // namespace
} // namespace vp
