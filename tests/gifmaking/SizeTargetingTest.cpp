/*
 * Checks the loop that converts a clip to a GIF again and again in smaller boxes until the file is
 * below a byte limit. The box arithmetic is tested on plain numbers first, then ConvertToSize runs
 * for real on clips of random pixels. Its callback hands over a SizeRun per reported run, and the
 * tests hold those records against the verdict, the box rule and the files on disk. File names are
 * relative, so a TempDir has to stand before a test writes its clip, and the clip has to outlive
 * the jobs that point to it.
 */
#include "gifmaking/SizeTargeting.h"
#include "gifmaking/SizePlanner.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/FolderWatch.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vp {
namespace {

using testing::TempDir;

TEST(CheckGifSize, ShrinksTheBoxBySquareRootOfTheExcess) {
    // 3.5 MiB against 1 MiB: scale = sqrt(1 / 3.5) x 0.9 = 0.481.
    SizeStep step = CheckGifSize(3670016, SizeLimitBytes(1), 480, 360);
    EXPECT_EQ(step.verdict, SizeVerdict::Shrink);
    // 480 x 0.481 is 230.9 and 360 x 0.481 is 173.2: both sides are cut down to whole pixels, as
    // rounding to the nearest would give a width of 231.
    EXPECT_EQ(step.boxWidth, 230u);
    EXPECT_EQ(step.boxHeight, 173u);
    // Exactly at the limit is not below it.
    step = CheckGifSize(SizeLimitBytes(2), SizeLimitBytes(2), 100, 50);
    EXPECT_EQ(step.verdict, SizeVerdict::Shrink);
    // With no excess the square root is 1 and the factor 0.9 alone shrinks the box. Without that
    // factor a file exactly at the limit would get the same box again, and the loop would not move
    // on.
    EXPECT_EQ(step.boxWidth, 90u);
    EXPECT_EQ(step.boxHeight, 45u);
}

TEST(CheckGifSize, BelowTheLimitIsFinished) {
    SizeStep step = CheckGifSize(SizeLimitBytes(3) - 1, SizeLimitBytes(3), 480, 360);
    EXPECT_EQ(step.verdict, SizeVerdict::Finished);
    EXPECT_EQ(step.boxWidth, 480u);
}

TEST(CheckGifSize, NothingMeasurableOrNoBoxLeftStops) {
    // Zero bytes is also what MeasureFile gives for a missing file, so it must be told apart from
    // a small GIF before the limit is compared; otherwise a failed run would count as finished.
    EXPECT_EQ(CheckGifSize(0, SizeLimitBytes(1), 480, 360).verdict, SizeVerdict::Unmeasurable);
    // Five times the limit gives 0.9 x sqrt(1 / 5) = 0.40. The height would still be 40, but the
    // width of 1 falls below one pixel, and one lost side is enough to stop.
    EXPECT_EQ(CheckGifSize(SizeLimitBytes(1) * 5, SizeLimitBytes(1), 1, 100).verdict,
              SizeVerdict::TooSmall);
}

// A first run keeps the frame size unless the frames together pass the run's pixel budget (a long
// recording kept at a whole screen's size): then the largest box of the frame's proportions that
// fits.
TEST(FirstRunBox, KeepsTheFrameSizeUnlessTheFramesPassTheBudget) {
    struct Case {
        uint32_t width, height, frames;
        bool own;
    };
    // 130 frames of 1912 x 1072 hold 266,456,320 pixels and 131 hold 268,505,984, so these two
    // rows enclose the budget. The 65535 x 3 row tries a side so short that scaling brings it
    // close to nothing.
    for (const Case& c :
         {Case{1912, 1072, 48, true}, Case{1912, 1072, 130, true}, Case{480, 320, 1000, true},
          Case{1912, 1072, 131, false}, Case{1912, 1072, 720, false}, Case{1920, 1080, 1000, false},
          Case{65535, 3, 5000, false}}) {
        const SizeStep box = FirstRunBox(c.width, c.height, c.frames);
        // Shrink here means "run with this box", even where the box is the frame's own size.
        EXPECT_EQ(box.verdict, SizeVerdict::Shrink);
        if (c.own) {
            EXPECT_EQ(box.boxWidth, c.width) << c.frames;
            EXPECT_EQ(box.boxHeight, c.height) << c.frames;
            continue;
        }
        EXPECT_GE(box.boxHeight, 1u);
        EXPECT_LE(uint64_t{box.boxWidth} * box.boxHeight * c.frames, kRunPixelBudget) << c.frames;
        // Cutting to whole pixels loses less than one pixel a side, so a box one larger both ways
        // has to pass the budget. This catches a box that fits but is needlessly small.
        EXPECT_GT(uint64_t{box.boxWidth + 1} * (box.boxHeight + 1) * c.frames, kRunPixelBudget)
            << c.frames;
        // One pixel of rounding moves the height's ratio by 1 / height, which is a third for the
        // 3-pixel frame; a fixed tolerance would be wrong for either the flat frame or the large
        // ones.
        EXPECT_NEAR(double(box.boxWidth) / c.width, double(box.boxHeight) / c.height,
                    2.0 / c.height);
    }
}

TEST(MeasureFile, SizeOrZero) {
    TempDir dir;
    testing::WriteFile("a.gif", "12345");
    EXPECT_EQ(MeasureFile("a.gif"), 5u);
    EXPECT_EQ(MeasureFile("missing.gif"), 0u);
    EXPECT_EQ(MeasureFile(dir.path().string()), 0u) << "a directory is not a file";
}

// The jobs point to the clip in here, so a Loop has to live until its last conversion is over.
struct Loop {
    ClipFile clip;
    std::vector<SizeRun> runs;
};

// Six frames make about 36 KB of GIF: well above the 12000 bytes that force a second run, and well
// below the 1 MiB that a first run meets. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
Loop makeLoop() {
    Loop loop;
    std::vector<testing::Frame> frames;
    for (uint32_t i = 0; i < 6; ++i)
        frames.push_back(testing::randomFrame(96, 64, i)); // about 6 KB of GIF each
    EXPECT_TRUE(testing::writeClip("work.clip", frames, 96, 64));
    EXPECT_TRUE(LoadClip("work.clip", loop.clip));
    return loop;
}

ConversionJob jobFor(const ClipFile& clip, const std::string& output) {
    ConversionJob job;
    // The job keeps the address, not a copy, so a temporary ClipFile must not be passed.
    job.clip = &clip;
    job.outputPath = output;
    return job;
}

TEST(ConvertToSize, RunsUntilTheFileIsBelowTheLimit) {
    TempDir dir;
    Loop loop = makeLoop();
    const uint64_t limit = 12000;
    SizeVerdict verdict = ConvertToSize(jobFor(loop.clip, "out.gif"), limit, false,
                                        [&](const SizeRun& run) { loop.runs.push_back(run); });
    EXPECT_EQ(verdict, SizeVerdict::Finished);
    ASSERT_GE(loop.runs.size(), 2u);
    EXPECT_EQ(loop.runs[0].boxWidth, 96u);
    EXPECT_EQ(loop.runs[0].boxHeight, 64u);
    // Replays the rule from each run's own bytes: 36,000 bytes against 12,000 would give 0.9 x
    // sqrt(1 / 3) = 0.52, and 96 x 64 would become 49 x 33. Each run before the last must also
    // have missed the limit, so the loop does not go on after a fit.
    for (size_t i = 1; i < loop.runs.size(); ++i) {
        SizeStep step = CheckGifSize(loop.runs[i - 1].fileBytes, limit, loop.runs[i - 1].boxWidth,
                                     loop.runs[i - 1].boxHeight);
        EXPECT_EQ(loop.runs[i].boxWidth, step.boxWidth);
        EXPECT_EQ(loop.runs[i].boxHeight, step.boxHeight);
        EXPECT_GE(loop.runs[i - 1].fileBytes, limit);
    }
    EXPECT_LT(loop.runs.back().fileBytes, limit);
    EXPECT_EQ(MeasureFile("out.gif"), loop.runs.back().fileBytes);
    EXPECT_TRUE(std::filesystem::exists("work.clip")) << "kept unless asked";

    testing::GifDump gif = testing::readGif("out.gif");
    EXPECT_EQ(uint32_t(gif.width), loop.runs.back().boxWidth);
}

TEST(ConvertToSize, TheCarefulLoopFillsTheLimitAndKeepsTheBestPass) {
    // Noise, whose GIF grows with the area: the whole picture is far above the limit.
    TempDir dir;
    std::vector<testing::Frame> frames;
    for (uint32_t i = 0; i < 4; ++i)
        frames.push_back(testing::randomFrame(700, 350, i));
    ASSERT_TRUE(testing::writeClip("work.clip", frames, 700, 350));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("work.clip", clip));
    for (const uint64_t limit : {uint64_t{300000}, uint64_t{120000}}) {
        SCOPED_TRACE(limit);
        std::vector<SizeRun> runs;
        ConversionJob job = jobFor(clip, "out.gif");
        job.best = true;
        EXPECT_EQ(
            ConvertToSize(job, limit, false, [&](const SizeRun& run) { runs.push_back(run); }),
            SizeVerdict::Finished);
        ASSERT_GE(runs.size(), 2u);
        EXPECT_LE(runs.size(), 5u);
        EXPECT_LT(runs[0].boxWidth, 700u); // the probe
        const uint64_t bytes = MeasureFile("out.gif");
        EXPECT_LT(bytes, limit);
        EXPECT_GE(double(bytes), kFillShare * double(limit));
        // The file is the widest pass below the limit, whichever pass that was.
        const SizeRun* widest = nullptr;
        // The careful loop may widen the box again after a pass that fits, so the last run need
        // not be the result. The widest is searched for among all runs.
        for (const SizeRun& run : runs)
            if (run.fileBytes < limit && (widest == nullptr || run.boxWidth > widest->boxWidth))
                widest = &run;
        ASSERT_NE(widest, nullptr);
        EXPECT_EQ(bytes, widest->fileBytes);
        EXPECT_EQ(uint32_t(testing::readGif("out.gif").width), widest->boxWidth);
        // Passes set aside during the loop must be gone by its end, whichever of them was kept.
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_TRUE(entry.path().filename() == "out.gif" ||
                        entry.path().filename() == "work.clip")
                << entry.path() << " left behind";
    }
}

// Whoever looks into the output's folder while the loop runs finds no GIF above the limit at the
// output's name: each run writes aside, and the output's name appears once, for the result.
TEST(ConvertToSize, OnlyTheFinishedGifEverTakesTheOutputsName) {
    TempDir dir;
    Loop loop = makeLoop();
    std::filesystem::create_directory("out");
    for (const bool best : {false, true}) {
        SCOPED_TRACE(best);
        // The GIF of the previous round has to go before the watch starts, or the sizes measured
        // during the early runs would be those of the old file.
        std::filesystem::remove("out/work.gif");
        testing::FolderWatch watch("out");
        ASSERT_TRUE(watch.watching());
        const uint64_t limit = 12000;
        ConversionJob job = jobFor(loop.clip, "out/work.gif");
        job.best = best;
        std::vector<uint64_t> seenAtOutput;
        loop.runs.clear();
        EXPECT_EQ(ConvertToSize(job, limit, false,
                                [&](const SizeRun& run) {
                                    loop.runs.push_back(run);
                                    // Measured inside the callback, to see the folder as it is
                                    // between runs. The last call must already find the result in
                                    // place.
                                    seenAtOutput.push_back(MeasureFile("out/work.gif"));
                                }),
                  SizeVerdict::Finished);
        ASSERT_GE(loop.runs.size(), 2u);
        EXPECT_TRUE(std::any_of(loop.runs.begin(), loop.runs.end(), [&](const SizeRun& run) {
            return run.fileBytes >= limit;
        })) << "some run is above the limit";
        // Written as i + 1 < size so that the last entry is left out without subtracting from an
        // unsigned size.
        for (size_t i = 0; i + 1 < seenAtOutput.size(); ++i)
            EXPECT_EQ(seenAtOutput[i], 0u) << "run " << i + 1 << " stood at the output's name";
        EXPECT_GT(seenAtOutput.back(), 0u);
        EXPECT_LT(seenAtOutput.back(), limit);
        int outputAppeared = 0;
        for (const std::string& name : watch.appeared()) {
            if (name == "work.gif")
                ++outputAppeared;
            else
                EXPECT_EQ(name.front(), '.') << name << " shown beside the output";
        }
        // A second appearance would mean that an earlier GIF had held the name before the result.
        EXPECT_EQ(outputAppeared, 1);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator("out"))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"work.gif"});
    }
}

TEST(ConvertToSize, DeletesTheClipOnlyWhenFinished) {
    TempDir dir;
    Loop loop = makeLoop();
    // The limit is far above the clip's GIF, so the first run finishes and the deletion asked for
    // by the last argument takes place.
    EXPECT_EQ(ConvertToSize(jobFor(loop.clip, "out.gif"), SizeLimitBytes(1), true),
              SizeVerdict::Finished);
    EXPECT_FALSE(std::filesystem::exists("work.clip"));
}

TEST(ConvertToSize, AFailedRunKeepsTheClipAndStops) {
    TempDir dir;
    Loop loop = makeLoop();
    // The output folder does not exist, so the run leaves no file to measure. It is still reported
    // once, and the clip stays although deletion was asked for, so the conversion can be repeated.
    SizeVerdict verdict =
        ConvertToSize(jobFor(loop.clip, "missing/out.gif"), SizeLimitBytes(1), true,
                      [&](const SizeRun& run) { loop.runs.push_back(run); });
    EXPECT_EQ(verdict, SizeVerdict::Unmeasurable);
    EXPECT_EQ(loop.runs.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists("work.clip"));
}

// A stage observer that raises the cancel whenever it is copied once armed. The loop hands each
// run a copy of its job, so the cancel comes right as a run starts: after the loop's own look at
// the flag, before the run has begun.
struct CancelOnCopy {
    // Pointers, so that every copy acts on the same two flags; both flags must outlive the job.
    std::atomic<uint8_t>* cancel;
    const std::atomic<bool>* armed;
    CancelOnCopy(std::atomic<uint8_t>* cancelFlag, const std::atomic<bool>* armedFlag)
        : cancel(cancelFlag), armed(armedFlag) {}
    // Declaring this constructor leaves the type without a move constructor, so moves copy as
    // well. The armed flag keeps the copies made while the job is set up from raising the cancel.
    CancelOnCopy(const CancelOnCopy& other) : cancel(other.cancel), armed(other.armed) {
        if (armed->load())
            cancel->store(1);
    }
    void operator()(ConversionStage) const {}
};

TEST(ConvertToSize, ACancelAtAnyTimeStopsTheLoop) {
    TempDir dir;
    Loop loop = makeLoop();
    std::atomic<uint8_t> cancel{0};
    std::atomic<bool> armed{false};
    ConversionJob job = jobFor(loop.clip, "out.gif");
    job.cancel = &cancel;
    job.onStage = CancelOnCopy(&cancel, &armed);
    SizeVerdict verdict = ConvertToSize(job, 12000, true, [&](const SizeRun& run) {
        loop.runs.push_back(run);
        armed = true; // as the next run starts
    });
    // A cancel has no verdict of its own: the loop returns Shrink, meaning that it stopped with
    // work left.
    EXPECT_EQ(verdict, SizeVerdict::Shrink);
    EXPECT_EQ(cancel.load(), 1) << "the caller's flag is never cleared";
    ASSERT_EQ(loop.runs.size(), 1u) << "the second run was cancelled";
    EXPECT_GE(loop.runs[0].fileBytes, 12000u);
    // The first run's GIF was above the limit, so nothing takes the output's name, and the second
    // run wrote nothing.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"work.clip"});

    // Raised during a run: that run writes nothing and no other starts.
    std::filesystem::remove("out.gif");
    // The loop leaves the flag raised, so it is lowered here, or the next call would start out
    // cancelled.
    cancel = 0;
    job.onStage = [&](ConversionStage stage) {
        if (stage == ConversionStage::Minimise)
            cancel = 1;
    };
    loop.runs.clear();
    verdict =
        ConvertToSize(job, 12000, true, [&](const SizeRun& run) { loop.runs.push_back(run); });
    EXPECT_EQ(verdict, SizeVerdict::Shrink);
    // A cancelled run is not reported to the callback, so even the first one leaves no record.
    EXPECT_TRUE(loop.runs.empty());
    EXPECT_FALSE(std::filesystem::exists("out.gif"));
}

TEST(ConvertToSize, AnUnreachableLimitStopsWhenTheBoxIsGone) {
    TempDir dir;
    Loop loop = makeLoop();
    // A GIF's header and screen descriptor alone take 13 bytes, so no box can get below 10. The
    // box collapses fast: 36,000 bytes give 0.9 x sqrt(10 / 36000) = 0.015, which leaves 96 x 64
    // about one pixel a side.
    SizeVerdict verdict = ConvertToSize(jobFor(loop.clip, "out.gif"), 10, true,
                                        [&](const SizeRun& run) { loop.runs.push_back(run); });
    EXPECT_EQ(verdict, SizeVerdict::TooSmall);
    EXPECT_TRUE(std::filesystem::exists("work.clip"));
    EXPECT_LT(loop.runs.size(), 10u);
}

} // namespace
} // namespace vp
