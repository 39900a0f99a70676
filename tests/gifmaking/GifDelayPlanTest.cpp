// The delays a GIF is written with: planned over the frames' durations so that the GIF lasts what
// was recorded, at every frame rate the recorder offers and at durations a trimmed GIF brings,
// and written so by both engines, split images included.
#include "gifmaking/GifDelayPlan.h"
#include "gifmaking/ClipFile.h"
#include "gifmaking/ConvertClip.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vp {
namespace {

using testing::Frame;

std::vector<uint32_t> planOf(const std::vector<int32_t>& durationsMs) {
    GifDelayPlan plan;
    std::vector<uint32_t> delays;
    for (int32_t duration : durationsMs)
        delays.push_back(plan.nextCs(duration));
    return delays;
}

struct RateCase {
    std::string name;
    std::vector<int32_t> patternMs; // repeated over the frames
};

void PrintTo(const RateCase& c, std::ostream* out) {
    *out << c.name;
}

class DelayPlanRates : public ::testing::TestWithParam<RateCase> {};

// After every frame of a long recording the delays add up to the durations' sum rounded to the
// nearest hundredth, and no frame strays a hundredth from its own duration.
TEST_P(DelayPlanRates, TheSumFollowsTheRecordingAndEachDelayItsFrame) {
    const RateCase& c = GetParam();
    std::vector<int32_t> durations;
    for (size_t i = 0; i < 200; ++i)
        durations.push_back(c.patternMs[i % c.patternMs.size()]);
    const std::vector<uint32_t> delays = planOf(durations);
    int64_t durationMs = 0, delayCs = 0;
    for (size_t i = 0; i < durations.size(); ++i) {
        durationMs += durations[i];
        delayCs += delays[i];
        ASSERT_EQ(delayCs, (durationMs + 5) / 10) << "after frame " << i;
        ASSERT_LE(std::abs(int64_t(delays[i]) * 10 - durations[i]), 10) << "frame " << i;
    }
}

std::vector<RateCase> rateCases() {
    std::vector<RateCase> cases;
    for (int32_t fps = 1; fps <= 12; ++fps)
        cases.push_back({std::to_string(fps) + "fps", {1000 / fps}});
    cases.push_back({"37ms", {37}});
    cases.push_back({"55ms", {55}});
    cases.push_back({"1001ms", {1001}});
    cases.push_back({"mixed", {125, 83, 142, 200, 71, 29, 301}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRate, DelayPlanRates, ::testing::ValuesIn(rateCases()),
                         [](const auto& info) { return info.param.name; });

struct PlanCase {
    const char* name;
    std::vector<int32_t> durationsMs;
    std::vector<uint32_t> delaysCs;
};

TEST(GifDelayPlan, GivesTheHundredthsThatKeepTheTotalAndNeverLessThanViewersKeep) {
    const PlanCase cases[] = {
        {"8 fps", {125, 125, 125, 125, 125, 125}, {13, 12, 13, 12, 13, 12}},
        {"12 fps", {83, 83, 83, 83, 83, 83}, {8, 9, 8, 8, 9, 8}},
        {"7 fps", {142, 142, 142, 142}, {14, 14, 15, 14}},
        // A frame that lasted gets what a viewer shows as it is; the frames after pay it back.
        {"short frames", {5, 5, 5, 5}, {2, 2, 2, 2}},
        {"paid back", {10, 200, 200}, {2, 19, 20}},
        {"no time", {0, 125, 0}, {0, 13, 0}},
        {"negative", {-40, 125}, {0, 13}},
        // The field's limit: what does not fit is not paid back by the next frames.
        {"too long", {700000, 100, 100}, {65535, 10, 10}},
    };
    for (const PlanCase& c : cases)
        EXPECT_EQ(planOf(c.durationsMs), c.delaysCs) << c.name;
}

// A frame whose changes lie far apart in the picture, made 240 x 240: the block at the top changes
// each frame, and the position bar grows at the bottom.
std::vector<Frame> blockFrames(int count) {
    std::vector<Frame> frames;
    for (int t = 0; t < count; ++t) {
        Frame frame(size_t(240) * 240 * 4);
        testing::fill(frame, 0xFF808080u);
        for (int32_t y = 220; y < 236; ++y) // from the bottom: near the top
            for (int32_t x = 10; x < 130; ++x) {
                const uint32_t colour = 0xFF000000u | uint32_t(t * 5) << 16 | 0x40;
                std::memcpy(&frame[(size_t(y) * 240 + size_t(x)) * 4], &colour, 4);
            }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Six seconds at 8 frames a second play six seconds, in both engines; the careful one shows some
// frames in two images and takes the early image's time from the frame before.
TEST(GifDelayPlan, SixSecondsRecordedPlaySixSecondsInEitherEngine) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::writeClip("six.clip", blockFrames(48), 240, 240, 125));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("six.clip", clip));
    for (bool best : {false, true}) {
        SCOPED_TRACE(best ? "careful" : "plain");
        ConversionJob job;
        job.clip = &clip;
        job.outputPath = "six.gif";
        job.best = best;
        ASSERT_TRUE(testing::runConversion(job));
        const testing::GifDump gif = testing::readGif("six.gif");
        ASSERT_TRUE(gif.ok);
        int totalCs = 0;
        std::vector<int> delays;
        for (const testing::GifDump::Image& image : gif.images) {
            totalCs += image.delayCs;
            delays.push_back(image.delayCs);
            EXPECT_GE(image.delayCs, 2);
        }
        EXPECT_EQ(totalCs, 600);
        if (best) {
            EXPECT_GT(gif.images.size(), 48u); // split frames, or the case shows nothing
        } else {
            ASSERT_EQ(gif.images.size(), 48u);
            EXPECT_EQ(std::vector<int>(delays.begin(), delays.begin() + 4),
                      (std::vector<int>{13, 12, 13, 12}));
        }
    }
}

} // namespace
} // namespace vp
