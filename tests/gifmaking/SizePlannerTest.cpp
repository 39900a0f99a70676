#include "gifmaking/SizePlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

namespace vp {
namespace {

// A synthetic size curve: the bytes of a GIF whose frames are `width` pixels wide.
struct Curve {
    const char* name;
    uint32_t frameWidth, frameHeight, frames;
    uint64_t limitBytes;
    std::function<uint64_t(uint32_t)> bytes;
    bool whole;       // the whole picture fits
    size_t maxPasses; // what the loop may take
};

void PrintTo(const Curve& c, std::ostream* out) {
    *out << c.name;
}

// bytes = at1920 x (width / 1920)^exponent, with a wobble of +-share that is not smooth in width.
std::function<uint64_t(uint32_t)> power(double at1920, double exponent, double wobble = 0) {
    return [=](uint32_t width) {
        const double noise = wobble * std::sin(width * 12.9898);
        return uint64_t(at1920 * std::pow(width / 1920.0, exponent) * (1 + noise)) + 900;
    };
}

struct Outcome {
    SizeVerdict verdict;
    size_t passes;
    uint32_t width;
    uint64_t bytes;
    uint64_t largestPass; // pixels of all frames in the largest pass
};

Outcome plan(const Curve& c) {
    SizePlanInput input{c.frameWidth, c.frameHeight, c.frames, 0, c.limitBytes, true};
    SizePlanner planner(input);
    SizeStep step = planner.first();
    uint64_t largest = 0;
    for (size_t pass = 0; pass < 40; ++pass) {
        EXPECT_EQ(step.verdict, SizeVerdict::Shrink);
        EXPECT_GE(step.boxWidth, 1u);
        EXPECT_LE(step.boxWidth, c.frameWidth);
        largest = std::max(largest, uint64_t(step.boxWidth) * step.boxHeight * c.frames);
        const uint64_t bytes = c.bytes(step.boxWidth);
        step = planner.next(SizePass{step.boxWidth, step.boxHeight, bytes, 10});
        if (step.verdict != SizeVerdict::Shrink) {
            const auto& passes = planner.passes();
            if (step.verdict != SizeVerdict::Finished)
                return {step.verdict, passes.size(), 0, 0, largest};
            const SizePass& kept = passes.at(size_t(planner.keptPass()));
            EXPECT_EQ(kept.boxWidth, step.boxWidth);
            return {step.verdict, passes.size(), kept.boxWidth, kept.fileBytes, largest};
        }
    }
    ADD_FAILURE() << "the loop does not end";
    return {};
}

class FillingLoop : public ::testing::TestWithParam<Curve> {};

TEST_P(FillingLoop, NeverExceedsTheLimitAndFillsIt) {
    const Curve& c = GetParam();
    const Outcome outcome = plan(c);
    ASSERT_EQ(outcome.verdict, SizeVerdict::Finished);
    EXPECT_LT(outcome.bytes, c.limitBytes);
    if (c.whole) {
        EXPECT_EQ(outcome.width, c.frameWidth);
    } else {
        EXPECT_GE(double(outcome.bytes), kFillShare * double(c.limitBytes));
    }
    EXPECT_LE(outcome.passes, c.maxPasses);
    // No pass holds more than the memory bound allows.
    EXPECT_LE(outcome.largestPass * kBestBytesPerRunPixel + kBestRunOverheadBytes +
                  uint64_t(c.frameWidth) * c.frameHeight * kBestThreadBytesPerRecordedPixel *
                      kBestStreamingThreads,
              kBestRunBytes);
}

constexpr uint64_t kMiB = uint64_t{1} << 20;

INSTANTIATE_TEST_SUITE_P(
    Curves, FillingLoop,
    ::testing::Values(
        // Moving text: bytes about linear in width, far above the limit at full size.
        Curve{"scrolling code", 1920, 1080, 100, kMiB, power(2.6 * kMiB * 2.4, 1.05), false, 4},
        Curve{"scrolling code, wobbly", 1920, 1080, 100, kMiB, power(6.2 * kMiB, 1.1, 0.03), false,
              5},
        // A still desktop: bytes grow with the area.
        Curve{"desktop", 1920, 1080, 100, kMiB, power(1.6 * kMiB, 2.0), false, 4},
        Curve{"desktop at 3 MiB", 1920, 1080, 100, 3 * kMiB, power(4.0 * kMiB, 1.9, 0.02), false,
              4},
        Curve{"video", 1920, 1080, 100, 2 * kMiB, power(60.0 * kMiB, 1.7), false, 4},
        // A typing page: whole at full size.
        Curve{"typing page", 1920, 1080, 100, kMiB, power(130e3, 1.5), true, 2},
        Curve{"small frames", 480, 320, 40, kMiB, power(90.0 * kMiB, 1.6), false, 4},
        Curve{"small frames, whole", 480, 320, 40, kMiB, power(3.0 * kMiB, 1.6), true, 1},
        // A long recording: the memory bound keeps every pass below the whole size.
        Curve{"long recording", 1920, 1080, 1200, 3 * kMiB, power(40.0 * kMiB, 1.3), false, 5},
        // A curve with a step (the palette changing its mind at 700 pixels).
        Curve{"step", 1920, 1080, 100, kMiB,
              [](uint32_t w) { return uint64_t(w < 700 ? 1000.0 * w : 1300.0 * w); }, false, 5}),
    [](const ::testing::TestParamInfo<Curve>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(SizePlanner, AStepTooSteepToFillEndsOnTheBestPassBelowTheLimit) {
    // Nothing between 93 % and the limit exists: the loop gives up filling after its passes and
    // keeps the widest pass below the limit.
    Curve c{"cliff", 1920, 1080,
            100,     kMiB, [](uint32_t w) { return uint64_t(w <= 500 ? 100.0 * w : 5000.0 * w); },
            false,   5};
    SizePlanner planner({c.frameWidth, c.frameHeight, c.frames, 0, c.limitBytes, true});
    SizeStep step = planner.first();
    while (step.verdict == SizeVerdict::Shrink)
        step = planner.next({step.boxWidth, step.boxHeight, c.bytes(step.boxWidth), 1});
    ASSERT_EQ(step.verdict, SizeVerdict::Finished);
    EXPECT_LE(planner.passes().size(), c.maxPasses);
    uint32_t widestBelow = 0;
    for (const SizePass& pass : planner.passes())
        if (pass.fileBytes < c.limitBytes)
            widestBelow = std::max(widestBelow, pass.boxWidth);
    EXPECT_EQ(step.boxWidth, widestBelow);
    EXPECT_LE(widestBelow, 500u);
    EXPECT_GT(widestBelow, 0u);
}

TEST(SizePlanner, AnUnreachableLimitIsTooSmallAndAFailedPassStops) {
    Curve never{"never", 1920, 1080, 10, 1000, [](uint32_t) { return uint64_t{5000}; }, false, 40};
    EXPECT_EQ(plan(never).verdict, SizeVerdict::TooSmall);

    SizePlanner planner({1920, 1080, 10, 0, kMiB, true});
    SizeStep step = planner.first();
    EXPECT_EQ(planner.next({step.boxWidth, step.boxHeight, 0, 1}).verdict,
              SizeVerdict::Unmeasurable);

    // A failed pass after one below the limit: that one is the result, kept aside before.
    SizePlanner kept({1920, 1080, 10, 0, kMiB, true});
    step = kept.first();
    step = kept.next({step.boxWidth, step.boxHeight, kMiB / 4, 1});
    ASSERT_EQ(step.verdict, SizeVerdict::Shrink);
    EXPECT_TRUE(kept.keepAside());
    EXPECT_EQ(kept.next({step.boxWidth, step.boxHeight, 0, 1}).verdict, SizeVerdict::Finished);
    EXPECT_EQ(kept.keptPass(), 0);
}

TEST(SizePlanner, WithoutBestItIsTheClassicRule) {
    // The same boxes as FirstRunBox and CheckGifSize give, pass after pass.
    const uint64_t limit = kMiB;
    SizePlanner planner({1920, 1080, 300, 0, limit, false});
    SizeStep step = planner.first();
    SizeStep classic = FirstRunBox(1920, 1080, 300);
    EXPECT_EQ(step.boxWidth, classic.boxWidth);
    EXPECT_EQ(step.boxHeight, classic.boxHeight);
    auto curve = power(30.0 * kMiB, 1.2);
    for (int pass = 0; pass < 10 && step.verdict == SizeVerdict::Shrink; ++pass) {
        const uint64_t bytes = curve(step.boxWidth);
        classic = CheckGifSize(bytes, limit, step.boxWidth, step.boxHeight);
        step = planner.next({step.boxWidth, step.boxHeight, bytes, 1});
        EXPECT_EQ(step.verdict, classic.verdict);
        EXPECT_EQ(step.boxWidth, classic.boxWidth);
        EXPECT_EQ(step.boxHeight, classic.boxHeight);
        EXPECT_FALSE(planner.keepAside());
    }
    EXPECT_EQ(step.verdict, SizeVerdict::Finished);
}

} // namespace
} // namespace vp
