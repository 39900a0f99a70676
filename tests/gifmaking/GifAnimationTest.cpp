#include "gifmaking/GifAnimation.h"
#include "gifmaking/ConvertClip.h"
#include "gifmaking/GifImages.h"
#include "tests/gifmaking/GifBytes.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace vp {
namespace {

using testing::TempDir;

// One image of a hand-made GIF. Its rectangle may be smaller than the canvas, and indexes must
// hold width x height entries. With control false no extension is written, so delay, disposal and
// transparent colour are ignored.
struct HandFrame {
    int left, top, width, height;
    std::vector<uint8_t> indexes; // top row first
    bool control = true;          // write a graphic control extension
    int delayCs = 0;
    int disposal = kDisposalNone;
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlace = false;
};

// Colours of the hand-made GIFs: 0 black, 1 red, 2 green, 3 blue.
constexpr uint32_t kColours[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// Writes the frames with one shared four-colour map. The ASSERTs need a void function and leave
// only this helper, so after a failed write the calling test still goes on.
void writeHandGif(const std::string& path, int width, int height,
                  const std::vector<HandFrame>& frames) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    GifColorType colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = {uint8_t(kColours[i] >> 16), uint8_t(kColours[i] >> 8), uint8_t(kColours[i])};
    // giflib wants a colour count that is a power of two; the four colours need no padding.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Set before the screen descriptor, because the version stamp is written together with it.
    EGifSetGifVersion(gif, true);
    ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    // The screen descriptor took its own copy of the map, so this one is released here.
    GifFreeMapObject(map);
    for (const HandFrame& frame : frames) {
        if (frame.control) {
            GraphicsControlBlock gcb{frame.disposal, false, frame.delayCs, frame.transparent};
            GifByteType bytes[4];
            EGifGCBToExtension(&gcb, bytes);
            // A graphic control extension applies to the image that follows it, so it has to
            // precede the image descriptor.
            ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, bytes), GIF_OK);
        }
        ASSERT_EQ(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
                                   frame.interlace, nullptr),
                  GIF_OK);
        std::vector<int> order;
        if (frame.interlace) {
            // The four passes of an interlaced GIF: from row 0 and row 4 in steps of 8, from row 2
            // in steps of 4, from row 1 in steps of 2. For 11 rows the file order is 0, 8, 4, 2,
            // 6, 10, 1, 3, 5, 7, 9.
            for (int start : {0, 4, 2, 1})
                for (int row = start; row < frame.height; row += start == 0 ? 8 : start * 2)
                    order.push_back(row);
        } else {
            for (int row = 0; row < frame.height; ++row)
                order.push_back(row);
        }
        // giflib stores lines in the order they are put and does not rearrange them for interlaced
        // images, so the reordering has to happen here.
        for (int row : order) {
            std::vector<GifPixelType> line(frame.indexes.begin() + row * frame.width,
                                           frame.indexes.begin() + (row + 1) * frame.width);
            ASSERT_EQ(EGifPutLine(gif, line.data(), frame.width), GIF_OK);
        }
    }
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// The frame's pixels as top-down values, 0 where nothing is drawn.
std::vector<uint32_t> shown(GifAnimation& animation, int32_t index) {
    std::vector<uint8_t> pixels;
    if (!RenderGifFrame(animation, index, pixels)) {
        ADD_FAILURE() << "frame " << index << " does not render";
        return {};
    }
    std::vector<uint32_t> values;
    for (int32_t y = animation.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < animation.width; ++x)
            values.push_back(testing::pixelAt(pixels, animation.width, x, y));
    return values;
}

TEST(LoadGif, DelaysInHundredthsBecomeMilliseconds) {
    TempDir dir;
    std::vector<testing::Frame> frames;
    for (int t = 0; t < 5; ++t)
        frames.push_back(testing::screenFrame(48, 36, t));
    ASSERT_TRUE(testing::writeClip("in.clip", frames, 48, 36, 125));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("in.clip", clip));
    std::atomic<uint8_t> done{0}, cancel{0};
    ConversionJob job;
    job.clip = &clip;
    job.outputPath = "out.gif";
    job.done = &done;
    job.cancel = &cancel;
    ConvertClip(job);

    GifAnimation animation;
    ASSERT_TRUE(LoadGif("out.gif", 0, 0, 0, 0, animation));
    EXPECT_EQ(animation.path, "out.gif");
    EXPECT_EQ(animation.frameCount, 5);
    // Five frames of 125 ms last 625 ms: the GIF's hundredths keep that, to the nearest one.
    EXPECT_EQ(animation.delays, (std::vector<int32_t>{130, 120, 130, 120, 130}));
    EXPECT_EQ(animation.firstDelay, 130);
    EXPECT_EQ(TotalDuration(animation), 630);
    EXPECT_EQ(FrameDelayMs(animation, 4), 130);
    EXPECT_EQ(animation.width, 48);
    EXPECT_EQ(animation.fittedWidth, 48.0f);

    // Every frame as shown equals the palette colour of the last index drawn at each pixel.
    testing::GifDump dump = testing::readGif("out.gif");
    std::vector<uint8_t> last(48 * 36);
    for (int32_t i = 0; i < 5; ++i) {
        std::vector<uint32_t> pixels = shown(animation, i);
        for (size_t p = 0; p < last.size(); ++p) {
            if (i == 0 || dump.images[i].indexes[p] != 255)
                last[p] = dump.images[i].indexes[p];
            const GifColorType& colour = dump.palette[last[p]];
            ASSERT_EQ(pixels[p], 0xFF000000u | uint32_t(colour.Red) << 16 |
                                     uint32_t(colour.Green) << 8 | colour.Blue)
                << "frame " << i << " pixel " << p;
        }
    }
}

// Four frames of 4 x 1 pixels, one per way of leaving the picture, and how a viewer shows them.
const std::vector<std::vector<uint32_t>>& writeDisposalGif(const std::string& path) {
    // Frame 0 paints r r r r and stays. Frame 1 puts green on columns 1 and 2, then the earlier
    // picture returns. Frame 2 draws blue on column 2, while its index 0 is transparent and lets
    // red show in column 3; its disposal then clears both columns. Frame 3 therefore finds r r 0 0
    // and makes it g r 0 0.
    writeHandGif(path, 4, 1,
                 {
                     {0, 0, 4, 1, {1, 1, 1, 1}, true, 10, DISPOSE_DO_NOT},
                     {1, 0, 2, 1, {2, 2}, true, 10, DISPOSE_PREVIOUS},
                     {2, 0, 2, 1, {3, 0}, true, 10, DISPOSE_BACKGROUND, 0},
                     {0, 0, 1, 1, {2}, true, 10, kDisposalNone},
                 });
    const uint32_t r = kColours[1], g = kColours[2], b = kColours[3];
    // Static, because the caller receives a reference that outlives this call.
    static const std::vector<std::vector<uint32_t>> shown = {
        {r, r, r, r}, {r, g, g, r}, {r, r, b, r}, {g, r, 0, 0}};
    return shown;
}

TEST(LoadGif, TransparencyAndDisposalAsAViewerShowsThem) {
    TempDir dir;
    const std::vector<std::vector<uint32_t>>& expected = writeDisposalGif("hand.gif");
    GifAnimation animation;
    ASSERT_TRUE(LoadGif("hand.gif", 0, 0, 0, 0, animation));
    ASSERT_EQ(animation.frameCount, 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(shown(animation, i), expected[size_t(i)]) << "frame " << i;
    // Playback wraps: going back starts again from frame 0.
    EXPECT_EQ(shown(animation, 1), expected[1]);
    EXPECT_EQ(shown(animation, 0), expected[0]);
    // Jumps from frame 0 to 3. The two empty pixels on the right appear only if frames 1 and 2 are
    // composed and disposed of on the way, although nobody asked to see them.
    EXPECT_EQ(shown(animation, 3), expected[3]);
    std::vector<uint8_t> pixels;
    // Valid indexes run from 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(RenderGifFrame(animation, 4, pixels));
    EXPECT_FALSE(RenderGifFrame(animation, -1, pixels));
}

// A tile asks for the frame it shows again (a repaint): that costs no decoding, and playback
// goes on from it with the disposal the frame asked for.
TEST(LoadGif, TheSameFrameAgainIsNotDecodedAgain) {
    TempDir dir;
    const std::vector<std::vector<uint32_t>>& expected = writeDisposalGif("hand.gif");
    GifAnimation animation;
    ASSERT_TRUE(LoadGif("hand.gif", 0, 0, 0, 0, animation));
    // Loading adds nothing to the decode count; only rendering does.
    EXPECT_EQ(DecodedFrameCount(animation), 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shown(animation, i), expected[size_t(i)]) << "frame " << i;
        // The second request must not apply the frame's disposal early, or the picture would
        // change under a repaint.
        EXPECT_EQ(shown(animation, i), expected[size_t(i)]) << "frame " << i << " again";
        EXPECT_EQ(DecodedFrameCount(animation), i + 1);
    }
    EXPECT_EQ(shown(animation, 2), expected[2]);
    // After frame 3, frame 2 lies behind, and a composed picture cannot be undone: frames 0, 1 and
    // 2 are decoded again, 3 on top of the first 4.
    EXPECT_EQ(DecodedFrameCount(animation), 4 + 3) << "an earlier frame starts from frame 0";
}

// Each row's colour is its number modulo 4. The second line in the file belongs to row 8, which is
// black, while row 1 must be red, so lines left in file order would show at once.
TEST(LoadGif, InterlacedLinesLandInTheirRows) {
    TempDir dir;
    std::vector<uint8_t> column;
    for (int row = 0; row < 11; ++row)
        column.push_back(uint8_t(row % 4));
    writeHandGif("interlaced.gif", 1, 11, {{0, 0, 1, 11, column, false, 0, 0, -1, true}});
    GifAnimation animation;
    ASSERT_TRUE(LoadGif("interlaced.gif", 0, 0, 0, 0, animation));
    std::vector<uint32_t> pixels = shown(animation, 0);
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(pixels[size_t(row)], kColours[row % 4]) << row;
}

// Without control extensions there are no delays to store: the list stays empty and the total is
// 0, yet a single frame still reports 83 ms. A caller must not take a total of 0 for an animation
// without frames.
TEST(LoadGif, WithoutDelaysPlayersWait83Ms) {
    TempDir dir;
    writeHandGif("plain.gif", 2, 1, {{0, 0, 2, 1, {1, 2}, false}, {0, 0, 2, 1, {2, 1}, false}});
    GifAnimation animation;
    ASSERT_TRUE(LoadGif("plain.gif", 0, 0, 0, 0, animation));
    EXPECT_EQ(animation.frameCount, 2);
    EXPECT_TRUE(animation.delays.empty());
    EXPECT_EQ(TotalDuration(animation), 0);
    EXPECT_EQ(FrameDelayMs(animation, 1), 83);
}

TEST(LoadGif, FitsIntoTheBox) {
    TempDir dir;
    writeHandGif("big.gif", 480, 360, {{0, 0, 1, 1, {1}}});
    writeHandGif("small.gif", 100, 50, {{0, 0, 1, 1, {1}}});
    GifAnimation animation;
    // The height limits here: 200 / 480 is 0.417 but 120 / 360 is 0.333, so the result is 160 x
    // 120.
    ASSERT_TRUE(LoadGif("big.gif", 0, 0, 200, 120, animation));
    EXPECT_EQ(animation.fittedWidth, 160.0f);
    EXPECT_EQ(animation.fittedHeight, 120.0f);
    // Already smaller than the box, so it keeps its size; fitting never enlarges here. The same
    // object is loaded a second time, and the new file replaces the old one.
    ASSERT_TRUE(LoadGif("small.gif", 0, 0, 200, 120, animation));
    EXPECT_EQ(animation.fittedWidth, 100.0f);
    EXPECT_EQ(animation.fittedHeight, 50.0f);
    std::vector<uint32_t> pixels = shown(animation, 0);
    EXPECT_EQ(pixels[0], kColours[1]);
    EXPECT_EQ(pixels[1], 0u) << "outside every image nothing is drawn";
}

TEST(LoadGif, RefusesWhatIsNoGif) {
    TempDir dir;
    GifAnimation animation;
    EXPECT_FALSE(LoadGif("missing.gif", 0, 0, 0, 0, animation));
    testing::WriteFile("text.gif", "this is not a picture");
    EXPECT_FALSE(LoadGif("text.gif", 0, 0, 0, 0, animation));
    // A refused load leaves the animation empty, without a path.
    EXPECT_EQ(animation.frameCount, 0);
    EXPECT_TRUE(animation.path.empty());
    // Header and trailer are well formed, but there is no image between them.
    writeHandGif("empty.gif", 4, 4, {});
    EXPECT_FALSE(LoadGif("empty.gif", 0, 0, 0, 0, animation)) << "no frames";
    // A file of no bytes has no data to read from at all (the sanitizers watch the copy).
    testing::WriteFile("zero.gif", "");
    EXPECT_FALSE(LoadGif("zero.gif", 0, 0, 0, 0, animation));
    EXPECT_FALSE(LoadGifBytes({}, 0, 0, 0, 0, animation));
}

// The limit concerns the canvas, not the drawn image: 65535 x 65535 pixels of 4 bytes would take
// about 17 GB for one picture. One column more than 3840 is already refused, while exactly 3840 x
// 2160 loads.
TEST(LoadGif, ACanvasLargerThanA4kScreenIsRefused) {
    TempDir dir;
    // One pixel drawn on a huge logical screen: tiny files that would cost gigabytes to play.
    const HandFrame dot{0, 0, 1, 1, {1}};
    writeHandGif("4k.gif", 3840, 2160, {dot});
    writeHandGif("wider.gif", 3841, 2160, {dot});
    writeHandGif("huge.gif", 65535, 65535, {dot});
    GifAnimation animation;
    EXPECT_FALSE(LoadGif("wider.gif", 0, 0, 200, 120, animation));
    EXPECT_FALSE(LoadGif("huge.gif", 0, 0, 200, 120, animation));
    ASSERT_TRUE(LoadGif("4k.gif", 0, 0, 200, 120, animation));
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(RenderGifFrame(animation, 0, pixels));
    EXPECT_EQ(pixels.size(), size_t(3840) * 2160 * 4);
}

TEST(LoadGif, ReleaseEmptiesTheAnimation) {
    TempDir dir;
    writeHandGif("dot.gif", 2, 1, {{0, 0, 1, 1, {1}}});
    GifAnimation animation;
    ASSERT_TRUE(LoadGif("dot.gif", 0, 0, 0, 0, animation));
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(RenderGifFrame(animation, 0, pixels));
    ReleaseGif(animation);
    EXPECT_EQ(animation.frameCount, 0);
    EXPECT_FALSE(RenderGifFrame(animation, 0, pixels));
}

// Damaged and hostile files, read as browsers read them. Each is made from a GIF written here
// with giflib and then changed by hand where giflib would not write it.

std::string handGif(int width, int height, const std::vector<HandFrame>& frames) {
    writeHandGif("made.gif", width, height, frames);
    return testing::ReadFile("made.gif");
}

HandFrame filled(int left, int top, int width, int height, uint8_t index, bool interlace = false) {
    return {left,
            top,
            width,
            height,
            std::vector<uint8_t>(size_t(width) * height, index),
            true,
            10,
            kDisposalNone,
            NO_TRANSPARENT_COLOR,
            interlace};
}

std::vector<uint8_t> noise(int width, int height) {
    std::vector<uint8_t> indexes(size_t(width) * height);
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = uint8_t((i * 7 + i / 13) % 4);
    return indexes;
}

constexpr uint32_t kAnyPixel = 1; // no colour of the hand-made GIFs

struct DamagedCase {
    const char* name;
    std::function<std::string()> make; // the file's bytes
    int32_t frameCount;
    // The frames as shown, top row first, 0 where nothing is drawn, kAnyPixel where any value does.
    std::vector<std::vector<uint32_t>> shown;
    int64_t decodedPixelsAtMost = INT64_MAX;
};

class DamagedGifs : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedGifs, ReadAsBrowsersShowThem) {
    TempDir dir;
    const DamagedCase& c = GetParam();
    GifAnimation animation;
    const std::string bytes = c.make();
    ASSERT_TRUE(
        LoadGifBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), 0, 0, 0, 0, animation));
    ASSERT_EQ(animation.frameCount, c.frameCount);
    for (int32_t i = 0; i < animation.frameCount; ++i) {
        const std::vector<uint32_t> pixels = shown(animation, i);
        const std::vector<uint32_t>& want = c.shown[size_t(i)];
        ASSERT_EQ(pixels.size(), want.size());
        for (size_t p = 0; p < want.size(); ++p) {
            if (want[p] != kAnyPixel) {
                ASSERT_EQ(pixels[p], want[p]) << "frame " << i << " pixel " << p;
            }
        }
    }
    // Asking for the last frame again, as a tile's repaint does, never starts the file again.
    std::vector<uint8_t> again;
    EXPECT_TRUE(RenderGifFrame(animation, c.frameCount - 1, again));
    EXPECT_EQ(DecodedFrameCount(animation), c.frameCount);
    EXPECT_LE(DecodedPixelCount(animation), c.decodedPixelsAtMost);
}

// A 4 x 4 screen: red all over, then an image the case spoils, then blue in the top left corner.
std::string redSpoiltBlue(const std::function<void(std::string&, size_t)>& spoil) {
    std::string gif =
        handGif(4, 4, {filled(0, 0, 4, 4, 1), filled(0, 0, 4, 4, 2), filled(0, 0, 2, 2, 3)});
    spoil(gif, testing::FindGifParts(gif).images.at(1));
    return gif;
}

std::vector<uint32_t> screenOf(int width, int height, uint32_t value) {
    return std::vector<uint32_t>(size_t(width) * height, value);
}

const uint32_t kR = kColours[1], kG = kColours[2], kB = kColours[3];
const std::vector<uint32_t> kRed4 = screenOf(4, 4, kR);
const std::vector<uint32_t> kBlueCornerOnRed = {kB, kB, kR, kR, kB, kB, kR, kR,
                                                kR, kR, kR, kR, kR, kR, kR, kR};

// A 64 x 64 screen: red, then noise cut off half-way through its data (or alone, cut).
DamagedCase cutOff(const char* name, bool alone) {
    const std::vector<uint8_t> indexes = noise(64, 64);
    std::vector<uint32_t> last = screenOf(64, 64, kAnyPixel);
    for (int x = 0; x < 64; ++x) {
        last[size_t(x)] = kColours[indexes[size_t(x)]]; // the top row decoded
        last[size_t(63 * 64 + x)] = alone ? 0 : kR;     // the bottom row not
    }
    auto make = [alone, indexes] {
        std::vector<HandFrame> frames;
        if (!alone)
            frames.push_back(filled(0, 0, 64, 64, 1));
        frames.push_back({0, 0, 64, 64, indexes});
        const std::string gif = handGif(64, 64, frames);
        const size_t data = testing::GifImageData(gif, testing::FindGifParts(gif).images.back());
        return gif.substr(0, data + (gif.size() - data) / 2);
    };
    std::vector<std::vector<uint32_t>> shown;
    if (!alone)
        shown.push_back(screenOf(64, 64, kR));
    shown.push_back(last);
    return {name, make, alone ? 1 : 2, shown};
}

// A 16 x 16 screen holding one image that claims 65535 x 65535 and has 40 rows of red data.
DamagedCase huge(const char* name, bool interlace) {
    auto make = [interlace] {
        std::string gif = handGif(16, 16, {filled(0, 0, 65535, 40, 1, interlace)});
        testing::PutGifWord(
            gif, testing::FindGifParts(gif).images.at(0) + testing::kGifImageHeightAt, 65535);
        return gif;
    };
    std::vector<uint32_t> want = screenOf(16, 16, kR);
    if (interlace) // only the first pass's rows 0 and 8 come before the data runs out of budget
        for (int y = 0; y < 16; ++y)
            for (int x = 0; y != 0 && y != 8 && x < 16; ++x)
                want[size_t(y * 16 + x)] = 0;
    // Far below the 4 billion pixels the image claims: a megapixel or a few screens.
    return {name, make, 1, {want}, int64_t{1} << 21};
}

INSTANTIATE_TEST_SUITE_P(
    , DamagedGifs,
    ::testing::Values(
        DamagedCase{"ZeroWidthImage",
                    [] {
                        return redSpoiltBlue([](std::string& g, size_t d) {
                            testing::PutGifWord(g, d + testing::kGifImageWidthAt, 0);
                        });
                    },
                    3,
                    {kRed4, kRed4, kBlueCornerOnRed}},
        DamagedCase{"ZeroHeightImage",
                    [] {
                        return redSpoiltBlue([](std::string& g, size_t d) {
                            testing::PutGifWord(g, d + testing::kGifImageHeightAt, 0);
                        });
                    },
                    3,
                    {kRed4, kRed4, kBlueCornerOnRed}},
        // Codes that name no entry of the table yet: the frame ends where the damage starts.
        DamagedCase{"DamagedImageData",
                    [] {
                        return redSpoiltBlue([](std::string& g, size_t d) {
                            const size_t data = testing::GifImageData(g, d);
                            for (size_t i = data + 1; i < data + 1 + uint8_t(g[data]); ++i)
                                g[i] = char(0xFF);
                        });
                    },
                    3,
                    {kRed4, screenOf(4, 4, kAnyPixel), kBlueCornerOnRed}},
        cutOff("CutLastFrame", false), cutOff("CutOnlyFrame", true), huge("HugeImage", false),
        huge("HugeInterlacedImage", true)),
    [](const auto& info) { return std::string(info.param.name); });

// Every frame waiting 0 hundredths: played, counted and trimmed at 100 ms each, as browsers play
// it. Where some frames wait, the ones at 0 keep 0.
TEST(LoadGif, AnAnimationOfZeroDelaysPlaysAt100Ms) {
    TempDir dir;
    HandFrame still = filled(0, 0, 1, 1, 1);
    still.delayCs = 0;
    writeHandGif("zero.gif", 1, 1, {still, still, still});
    GifAnimation animation;
    ASSERT_TRUE(LoadGif("zero.gif", 0, 0, 0, 0, animation));
    EXPECT_EQ(FrameDelaysMs(animation), (std::vector<int32_t>{100, 100, 100}));
    EXPECT_EQ(TotalDuration(animation), 300);

    HandFrame waits = still;
    waits.delayCs = 20;
    writeHandGif("mixed.gif", 1, 1, {waits, still});
    ASSERT_TRUE(LoadGif("mixed.gif", 0, 0, 0, 0, animation));
    EXPECT_EQ(FrameDelaysMs(animation), (std::vector<int32_t>{200, 0}));
}

} // namespace
} // namespace vp
