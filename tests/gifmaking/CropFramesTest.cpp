#include "gifmaking/CropFrames.h"
#include "gifmaking/ConvertClip.h"
#include "gifmaking/GifAnimation.h"
#include "gifmaking/LzwCoder.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <tuple>

namespace vp {
namespace {

using testing::Frame;
using testing::TempDir;

// A GIF's frames as a viewer composes them, read with giflib's slurping decoder: 0xRRGGBB per
// pixel, top row first, 0 where nothing was drawn yet.
std::vector<std::vector<uint32_t>> composeWithGiflib(const std::string& path) {
    const testing::GifDump gif = testing::readGif(path);
    EXPECT_TRUE(gif.ok) << path;
    std::vector<std::vector<uint32_t>> frames;
    std::vector<uint32_t> canvas(size_t(gif.width) * size_t(gif.height), 0);
    for (const testing::GifDump::Image& image : gif.images) {
        EXPECT_EQ(image.disposal, kDisposalNone);
        EXPECT_LE(image.left + image.width, gif.width);
        EXPECT_LE(image.top + image.height, gif.height);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t index = image.indexes[size_t(y) * size_t(image.width) + size_t(x)];
                if (index == image.transparent)
                    continue;
                const GifColorType& c = gif.palette[index];
                canvas[size_t(image.top + y) * size_t(gif.width) + size_t(image.left + x)] =
                    uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        frames.push_back(canvas);
    }
    return frames;
}

// The same through the program's own player, which reads the file as a stream.
std::vector<std::vector<uint32_t>> composeWithPlayer(const std::string& path) {
    GifAnimation animation;
    std::vector<std::vector<uint32_t>> frames;
    if (!LoadGif(path, 0, 0, 0, 0, animation)) {
        ADD_FAILURE() << path;
        return frames;
    }
    for (int32_t i = 0; i < animation.frameCount; ++i) {
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(RenderGifFrame(animation, i, pixels)) << i;
        std::vector<uint32_t> frame(size_t(animation.width) * size_t(animation.height));
        for (int32_t y = 0; y < animation.height; ++y) // the player's rows are bottom-up
            for (int32_t x = 0; x < animation.width; ++x) {
                const uint8_t* p =
                    &pixels[(size_t(animation.height - 1 - y) * size_t(animation.width) + x) * 4];
                frame[size_t(y) * size_t(animation.width) + size_t(x)] =
                    p[3] == 0 ? 0 : uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        frames.push_back(std::move(frame));
    }
    return frames;
}

bool convertOnce(const ClipFile& clip, const std::string& output, bool best, uint32_t lossy,
                 uint32_t box = 0, bool timeBar = true, bool refinePalette = false) {
    ConversionJob job;
    job.clip = &clip;
    job.outputPath = output;
    job.best = best;
    job.lossyTolerance = lossy;
    job.refinePalette = refinePalette; // off: the classic palette, so that frames can be compared
    job.targetWidth = box;
    job.targetHeight = box;
    job.timeBar = timeBar;
    return testing::runConversion(job);
}

ClipFile clipOf(const std::vector<Frame>& frames, int32_t width, int32_t height) {
    EXPECT_TRUE(testing::writeClip("in.clip", frames, width, height, 100));
    ClipFile clip;
    EXPECT_TRUE(LoadClip("in.clip", clip));
    return clip;
}

// A window moving over a desktop, a frame that repeats, noise in a corner, a frame that differs
// from its predecessor in one pixel only, and the window moving on.
std::vector<Frame> mixedFrames(int32_t width, int32_t height) {
    std::vector<Frame> frames;
    for (int32_t t = 0; t < 4; ++t)
        frames.push_back(testing::screenFrame(width, height, t));
    frames.push_back(frames.back());
    Frame noisy = frames.back();
    std::mt19937 random(3);
    for (int32_t y = 0; y < height / 3; ++y)
        for (int32_t x = 0; x < width / 4; ++x) {
            const uint32_t colour = random() | 0xFF000000u;
            std::memcpy(&noisy[(size_t(y) * size_t(width) + size_t(x)) * 4], &colour, 4);
        }
    frames.push_back(noisy);
    Frame dot = noisy;
    const uint32_t white = 0xFFFFFFFFu;
    std::memcpy(&dot[(size_t(height - 1) * size_t(width) + size_t(width - 1)) * 4], &white, 4);
    frames.push_back(dot);
    // More frames than the careful conversion's prepared frames have slots to take turns in.
    for (int32_t t = 4; t < 20; ++t)
        frames.push_back(testing::screenFrame(width, height, t));
    return frames;
}

TEST(CropFrames, ChangedRectIsTheBoundingBoxOfTheDifferences) {
    const int32_t width = 7, height = 5;
    struct Case {
        std::vector<std::pair<int, int>> changed; // (x, y from the top)
        bool any;
        ChangedRect rect;
    } cases[] = {
        {{}, false, {}},
        {{{0, 0}}, true, {0, 0, 1, 1}},
        {{{6, 4}}, true, {6, 4, 1, 1}},
        {{{2, 1}, {4, 3}}, true, {2, 1, 3, 3}},
        {{{5, 0}, {1, 4}}, true, {1, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> shown(size_t(width) * height, 9), image = shown;
        for (auto [x, y] : c.changed)
            image[size_t(height - 1 - y) * width + size_t(x)] = 3;
        ChangedRect rect{-1, -1, -1, -1};
        ASSERT_EQ(FindChangedRect(shown.data(), image.data(), width, height, rect), c.any);
        if (c.any) {
            EXPECT_EQ((std::array<int, 4>{rect.left, rect.top, rect.width, rect.height}),
                      (std::array<int, 4>{c.rect.left, c.rect.top, c.rect.width, c.rect.height}));
        }
    }
}

TEST(CropFrames, CroppedFramesComposeToExactlyTheClassicFrames) {
    TempDir dir;
    const int32_t width = 96, height = 64;
    const ClipFile clip = clipOf(mixedFrames(width, height), width, height);
    for (uint32_t box : {0u, 50u}) {
        SCOPED_TRACE(box);
        ASSERT_TRUE(convertOnce(clip, "classic.gif", false, 0, box));
        ASSERT_TRUE(convertOnce(clip, "best.gif", true, 0, box));
        const auto classic = composeWithGiflib("classic.gif");
        ASSERT_EQ(classic.size(), 23u);
        EXPECT_EQ(composeWithGiflib("best.gif"), classic);
        EXPECT_EQ(composeWithPlayer("best.gif"), composeWithPlayer("classic.gif"));
        EXPECT_EQ(composeWithPlayer("best.gif"), classic);
    }
    // Without the position bar, which changes every frame: only the first frame is the whole
    // screen, a repeated frame is one transparent pixel, one changed pixel a frame of one pixel;
    // the classic frames are all whole.
    ASSERT_TRUE(convertOnce(clip, "classic.gif", false, 0, 0, false));
    ASSERT_TRUE(convertOnce(clip, "best.gif", true, 0, 0, false));
    EXPECT_EQ(composeWithGiflib("best.gif"), composeWithGiflib("classic.gif"));
    const testing::GifDump best = testing::readGif("best.gif");
    ASSERT_EQ(best.images.size(), 23u);
    EXPECT_EQ(best.images[0].width * best.images[0].height, width * height);
    EXPECT_EQ(best.images[0].transparent, NO_TRANSPARENT_COLOR);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_LT(best.images[i].width * best.images[i].height, width * height);
    EXPECT_EQ((std::array<int, 3>{best.images[4].width, best.images[4].height,
                                  best.images[4].transparent}),
              (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ((std::array<int, 4>{best.images[6].left, best.images[6].top, best.images[6].width,
                                  best.images[6].height}),
              (std::array<int, 4>{width - 1, 0, 1, 1}));
    EXPECT_EQ(best.images[3].delayCs, 10);
    EXPECT_LT(std::filesystem::file_size("best.gif"), std::filesystem::file_size("classic.gif"));
    for (const testing::GifDump::Image& image : testing::readGif("classic.gif").images)
        EXPECT_EQ(image.width * image.height, width * height);
}

// Images of the given size over a palette of greys (entry i is grey i).
GifImages greyImages(int32_t width, int32_t height) {
    GifImages images;
    images.width = width;
    images.height = height;
    for (int i = 0; i < 255; ++i)
        images.palette[i][0] = images.palette[i][1] = images.palette[i][2] = uint8_t(i);
    return images;
}

TEST(CropFrames, EachFrameTakesTheShorterOfTransparentAndOpaque) {
    // Frame 1 is the noise of frame 0 with a changed diagonal: with the unchanged pixels
    // transparent it is nearly all one index. Frame 2 is a regular pattern that meets the noise
    // of four colours at a quarter of its pixels: holes there would break its runs.
    const int32_t width = 64, height = 64;
    GifImages images = greyImages(width, height);
    std::mt19937 random(5);
    std::vector<uint8_t> noise(size_t(width) * height), pattern(noise.size());
    for (uint8_t& index : noise)
        index = uint8_t(random() % 4);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i % 4);
    std::vector<uint8_t> diagonal = noise;
    for (int32_t i = 0; i < width; ++i)
        diagonal[size_t(i) * width + size_t(i)] = 100;
    images.images.resize(3);
    images.images[0].indexes = noise;
    images.images[1].indexes = diagonal;
    images.images[2].indexes = pattern;
    CodedGif coded;
    ASSERT_TRUE(CropFrames(images, CropOptions{}, coded));
    ASSERT_EQ(coded.frames.size(), 3u);
    EXPECT_FALSE(coded.frames[0].transparent);
    EXPECT_TRUE(coded.frames[1].transparent);
    EXPECT_FALSE(coded.frames[2].transparent);
    // The four greys every frame shows come first in the file's palette, grey 100 (frame 1's
    // diagonal) next, then the frame's transparent index: the codes start as short as they can.
    EXPECT_EQ((std::array<int, 3>{coded.frames[0].data[0], coded.frames[1].data[0],
                                  coded.frames[2].data[0]}),
              (std::array<int, 3>{2, 3, 2}));
    EXPECT_EQ(coded.frames[1].transparentIndex, 5);
    EXPECT_EQ(coded.palette[4][0], 100);
}

// What is on the screen at each of `times` (centiseconds from the start), from the frames composed
// after each image and the images' delays.
std::vector<std::vector<uint32_t>> onScreenAt(const std::vector<std::vector<uint32_t>>& composed,
                                              const std::vector<int>& delaysCs,
                                              const std::vector<int>& times) {
    std::vector<std::vector<uint32_t>> shown;
    for (int time : times) {
        int start = 0;
        size_t last = 0;
        for (size_t i = 0; i < composed.size() && start <= time; start += delaysCs[i], ++i)
            last = i;
        shown.push_back(composed[last]);
    }
    return shown;
}

TEST(CropFrames, ChangesFarApartBecomeTwoImagesWholeAtTheFrameTime) {
    // Frame 1 changes a block at the top and a few pixels at the bottom, 100 unchanged lines
    // apart; frame 2 repeats it; frame 3 changes the top only; frame 4 the top and the bottom
    // again, but after a frame too short to give it time; frame 5 both, after a long frame.
    const int32_t width = 240, height = 120;
    GifImages images = greyImages(width, height);
    auto paint = [&](std::vector<uint8_t> image, int32_t top, int32_t left, int32_t lines,
                     int32_t columns, uint8_t index) {
        for (int32_t y = top; y < top + lines; ++y)
            for (int32_t x = left; x < left + columns; ++x)
                image[size_t(height - 1 - y) * width + size_t(x)] = index;
        return image;
    };
    std::vector<std::vector<uint8_t>> frames{std::vector<uint8_t>(size_t(width) * height, 7)};
    frames.push_back(paint(paint(frames[0], 2, 3, 5, 5, 1), 117, 200, 2, 10, 2));
    frames.push_back(frames[1]);
    frames.push_back(paint(frames[2], 2, 3, 5, 5, 3));
    frames.push_back(paint(paint(frames[3], 2, 3, 5, 5, 4), 117, 200, 2, 12, 5));
    frames.push_back(paint(paint(frames[4], 2, 3, 5, 5, 6), 117, 200, 2, 14, 1));
    const std::vector<int> delaysCs{10, 10, 10, 3, 10, 10};
    images.images.resize(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        images.images[i].indexes = frames[i];
        images.images[i].delayCs = uint32_t(delaysCs[i]);
    }
    CodedGif coded;
    ASSERT_TRUE(CropFrames(images, CropOptions{}, coded));
    ASSERT_EQ(coded.frames.size(), frames.size() + 2);
    // Frame 1's top part is shown 2 cs early, at the end of frame 0, its bottom part at its time.
    EXPECT_EQ((std::array<int, 5>{coded.frames[1].left, coded.frames[1].top, coded.frames[1].width,
                                  coded.frames[1].height, int(coded.frames[1].delayCs)}),
              (std::array<int, 5>{3, 2, 5, 5, 2}));
    EXPECT_EQ((std::array<int, 3>{coded.frames[2].top, coded.frames[2].height,
                                  int(coded.frames[2].delayCs)}),
              (std::array<int, 3>{117, 2, 10}));
    EXPECT_EQ(coded.frames[0].delayCs, 8u);
    EXPECT_EQ(coded.frames[5].height, 117); // frame 4, after 3 cs: one image
    int totalCs = 0;
    for (const CodedFrame& frame : coded.frames)
        totalCs += int(frame.delayCs);
    EXPECT_EQ(totalCs, 53);

    TempDir dir;
    std::FILE* file = std::fopen("split.gif", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(WriteCodedGif(coded, file));
    std::fclose(file);
    std::vector<std::vector<uint32_t>> expected;
    std::vector<int> times;
    for (size_t i = 0, start = 0; i < frames.size(); start += size_t(delaysCs[i]), ++i) {
        times.push_back(int(start));
        std::vector<uint32_t> frame(size_t(width) * height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                frame[size_t(y) * width + size_t(x)] =
                    0x010101u * frames[i][size_t(height - 1 - y) * width + size_t(x)];
        expected.push_back(frame);
    }
    std::vector<int> fileDelaysCs;
    for (const testing::GifDump::Image& image : testing::readGif("split.gif").images)
        fileDelaysCs.push_back(image.delayCs);
    EXPECT_EQ(onScreenAt(composeWithGiflib("split.gif"), fileDelaysCs, times), expected);
    EXPECT_EQ(onScreenAt(composeWithPlayer("split.gif"), fileDelaysCs, times), expected);
}

// The coder against a tiny independent decoder of its own stream: exact codes give back every
// index, whatever the table's growth and its clears.
std::vector<uint8_t> decodeLzw(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> codes;
    for (size_t at = 1; at < data.size() && data[at] != 0; at += data[at] + 1)
        codes.insert(codes.end(), data.begin() + long(at) + 1,
                     data.begin() + long(at) + 1 + data[at]);
    const uint32_t size = data.empty() ? 8 : data[0], clearCode = 1u << size;
    std::vector<std::vector<uint8_t>> table;
    auto clear = [&] {
        table.assign(clearCode + 2, {});
        for (uint32_t i = 0; i < clearCode; ++i)
            table[i] = {uint8_t(i)};
    };
    clear();
    std::vector<uint8_t> out, previous;
    uint32_t bits = size + 1;
    size_t bit = 0;
    while (bit + bits <= codes.size() * 8) {
        uint32_t code = 0;
        for (uint32_t b = 0; b < bits; ++b, ++bit)
            code |= uint32_t((codes[bit / 8] >> (bit % 8)) & 1) << b;
        if (code == clearCode) {
            clear();
            bits = size + 1;
            previous.clear();
            continue;
        }
        if (code == clearCode + 1)
            break;
        std::vector<uint8_t> entry;
        if (code < table.size())
            entry = table[code];
        else if (code == table.size() && !previous.empty()) {
            entry = previous;
            entry.push_back(previous[0]);
        } else
            return {};
        out.insert(out.end(), entry.begin(), entry.end());
        if (!previous.empty() && table.size() < 4096) {
            previous.push_back(entry[0]);
            table.push_back(previous);
        }
        previous = entry;
        if (table.size() + (previous.empty() ? 0 : 1) > (1u << bits) && bits < 12)
            ++bits;
    }
    return out;
}

TEST(LzwCoder, ExactStreamsGiveBackEveryIndex) {
    std::mt19937 random(9);
    struct Case {
        const char* what;
        std::vector<uint8_t> indexes;
    };
    std::vector<Case> cases = {
        {"one", {42}}, {"empty", {}}, {"flat", std::vector<uint8_t>(70000, 5)}};
    Case noise{"noise", std::vector<uint8_t>(200000)};
    for (uint8_t& index : noise.indexes)
        index = uint8_t(random());
    cases.push_back(noise);
    Case few{"few colours", std::vector<uint8_t>(300000)};
    for (uint8_t& index : few.indexes)
        index = uint8_t(random() % 4);
    cases.push_back(few);
    LzwCoder coder;
    for (const Case& c : cases) {
        // The least code size the indexes allow, and the widest, on the same coder in turn.
        uint32_t largest = 0;
        for (uint8_t index : c.indexes)
            largest = std::max<uint32_t>(largest, index);
        for (uint32_t size : {LzwMinCodeSize(largest), 8u}) {
            std::vector<uint8_t> data;
            coder.code(c.indexes.data(), c.indexes.size(), data, nullptr, size);
            ASSERT_GE(data.size(), 3u) << c.what;
            EXPECT_EQ(data[0], size) << c.what;
            EXPECT_EQ(data.back(), 0) << c.what;
            EXPECT_EQ(decodeLzw(data), c.indexes) << c.what << " " << size;
        }
    }
    EXPECT_EQ(LzwMinCodeSize(0), 2u);
    EXPECT_EQ(LzwMinCodeSize(4), 3u);
    EXPECT_EQ(LzwMinCodeSize(15), 4u);
    EXPECT_EQ(LzwMinCodeSize(16), 5u);
    EXPECT_EQ(LzwMinCodeSize(255), 8u);
}

TEST(LzwCoder, LossyRunsOnlyTakeNearColours) {
    // A grey ramp with noise of a level or two: exact coding keeps every wobble, the lossy coder
    // accepts a neighbour within the tolerance and codes shorter.
    uint8_t palette[256][4] = {};
    for (int i = 0; i < 256; ++i)
        palette[i][0] = palette[i][1] = palette[i][2] = uint8_t(i);
    std::mt19937 random(4);
    std::vector<uint8_t> indexes(100000);
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = uint8_t(std::clamp<int>(int(i / 400 % 200) + int(random() % 5) - 2, 0, 254));
    std::vector<uint8_t> unchanged(indexes.size(), 0);
    LzwLossyPixels lossy;
    lossy.palette = palette;
    lossy.trueIndexes = indexes.data();
    lossy.unchanged = unchanged.data();
    const uint32_t tolerance = 9 * 9 * 9; // three levels on every channel
    const std::vector<uint32_t> tolerances(indexes.size(), tolerance);
    lossy.tolerances = tolerances.data();
    LzwCoder coder;
    std::vector<uint8_t> exact, near;
    coder.code(indexes.data(), indexes.size(), exact);
    coder.code(indexes.data(), indexes.size(), near, &lossy);
    EXPECT_LT(near.size() * 2, exact.size());
    const std::vector<uint8_t> decoded = decodeLzw(near);
    ASSERT_EQ(decoded.size(), indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i)
        ASSERT_LE(LzwColourDistance(palette[decoded[i]], palette[indexes[i]]), tolerance) << i;
}

TEST(CropFrames, LossyRunsStrayOnlyWhereAnEdgeHidesIt) {
    // A grey palette. One frame is a smooth ramp, one level a column, with a little noise: a
    // lossy run there would draw streaks, so no pixel strays by more than half its step to a
    // neighbour (one level). The other is dark "text" strokes with an anti-aliased grey beside
    // each on a light page: there the runs may take the page or the stroke for the grey, and
    // the frame codes shorter.
    const int32_t width = 120, height = 60;
    GifImages images = greyImages(width, height);
    std::mt19937 random(2);
    std::vector<uint8_t> ramp(size_t(width) * height), text(ramp.size(), 230);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t(60 + i % size_t(width) + random() % 2);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x + 1 < width; x += 7)
            if ((y / 8 + x / 7) % 3 != 0 && y % 8 < 6) {
                text[size_t(y) * width + size_t(x)] = 30;
                text[size_t(y) * width + size_t(x) + 1] = uint8_t(130 + random() % 60);
            }
    for (const auto& [name, frame, stray] :
         {std::tuple{"ramp", &ramp, false}, std::tuple{"text", &text, true}}) {
        images.images.assign(1, GifImage{});
        images.images[0].indexes = *frame;
        CodedGif exact, lossy;
        ASSERT_TRUE(CropFrames(images, CropOptions{}, exact));
        ASSERT_TRUE(CropFrames(images, CropOptions{kBestLossyTolerance, 0}, lossy));
        const std::vector<uint8_t> decoded = decodeLzw(lossy.frames[0].data);
        ASSERT_EQ(decoded.size(), frame->size()) << name;
        int largest = 0;
        for (int32_t y = 0; y < height; ++y) // the coded lines run from the top, the frame's up
            for (int32_t x = 0; x < width; ++x)
                largest = std::max(
                    largest, std::abs(int(decoded[size_t(y) * width + size_t(x)]) -
                                      int((*frame)[size_t(height - 1 - y) * width + size_t(x)])));
        if (stray) {
            EXPECT_LT(lossy.frames[0].data.size() * 10, exact.frames[0].data.size() * 9) << name;
            EXPECT_GT(largest, 1) << name;
        } else {
            EXPECT_LE(largest, 1) << name;
        }
    }
}

TEST(CropFrames, TheRefinedPaletteShowsTheFramesCloser) {
    // A desktop and a smooth two-way gradient: the k-means palette's composed frames are nearer
    // the clip's own pixels than the octree's.
    TempDir dir;
    const int32_t width = 96, height = 64;
    std::vector<Frame> frames = mixedFrames(width, height);
    Frame gradient(size_t(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t colour = 0xFF000000u | uint32_t(x * 255 / width) << 16 |
                                    uint32_t(y * 255 / height) << 8 | uint32_t(128 + x / 2);
            std::memcpy(&gradient[(size_t(y) * width + size_t(x)) * 4], &colour, 4);
        }
    frames.push_back(gradient);
    const ClipFile clip = clipOf(frames, width, height);
    auto squaredError = [&](const std::string& path) {
        const auto composed = composeWithGiflib(path);
        EXPECT_EQ(composed.size(), frames.size());
        double sum = 0;
        std::vector<uint8_t> pixels;
        for (size_t f = 0; f < composed.size(); ++f) {
            EXPECT_TRUE(DecodeFrame(clip, int32_t(f), pixels));
            for (int32_t y = 0; y < height - 6; ++y) // above the position bar
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t shown = composed[f][size_t(y) * width + size_t(x)];
                    const uint8_t* p = &pixels[(size_t(height - 1 - y) * width + size_t(x)) * 4];
                    for (int c = 0; c < 3; ++c) {
                        const double d = double((shown >> (8 * c)) & 0xFF) - p[c];
                        sum += d * d;
                    }
                }
        }
        return sum;
    };
    ASSERT_TRUE(convertOnce(clip, "octree.gif", true, 0));
    ASSERT_TRUE(convertOnce(clip, "refined.gif", true, 0, 0, true, true));
    EXPECT_LT(squaredError("refined.gif"), squaredError("octree.gif") * 0.9);
}

TEST(CropFrames, LossyFramesStayNearTheClassicOnesInEveryReader) {
    TempDir dir;
    const int32_t width = 96, height = 64;
    const ClipFile clip = clipOf(mixedFrames(width, height), width, height);
    ASSERT_TRUE(convertOnce(clip, "classic.gif", false, 0));
    const uint32_t tolerance = 600;
    ASSERT_TRUE(convertOnce(clip, "lossy.gif", true, tolerance));
    const auto classic = composeWithGiflib("classic.gif");
    const auto lossy = composeWithGiflib("lossy.gif");
    ASSERT_EQ(lossy.size(), classic.size());
    EXPECT_EQ(composeWithPlayer("lossy.gif"), lossy);
    for (size_t f = 0; f < classic.size(); ++f)
        for (size_t p = 0; p < classic[f].size(); ++p) {
            const uint8_t a[3] = {uint8_t(classic[f][p]), uint8_t(classic[f][p] >> 8),
                                  uint8_t(classic[f][p] >> 16)};
            const uint8_t b[3] = {uint8_t(lossy[f][p]), uint8_t(lossy[f][p] >> 8),
                                  uint8_t(lossy[f][p] >> 16)};
            ASSERT_LE(LzwColourDistance(a, b), tolerance) << f << " " << p;
        }
}

} // namespace
} // namespace vp
