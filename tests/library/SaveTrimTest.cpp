/*
 * Checks saving a trimmed work against real files in a temporary directory: frames that survive,
 * old files that move to the trash, and what is left when a save fails, is cancelled or ends
 * midway. Each test writes a six-frame source clip or a GIF made from it, runs SaveTrimmedWork,
 * then reads back the clip, the trash and the folder listings. The tests share the process's
 * working directory and its XDG_DATA_HOME, so the fixture sets these up before a test and puts the
 * variable back after it. Tests that run several cases empty the work folders between them.
 */
#include "gifmaking/ClipFile.h"
#include "gifmaking/ConvertClip.h"
#include "gifmaking/GifAnimation.h"
#include "library/TrimSaving.h"
#include "recording/RecorderLabels.h"
#include "settings/AppPaths.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace vp {
namespace {

using testing::Frame;
using testing::ReadFile;
using testing::TempDir;

// Frames of 100, 200, 100, 300, 100 and 200 ms start at 0, 100, 300, 400, 700 and 800 ms.
const std::vector<int32_t> kDelays = {100, 200, 100, 300, 100, 200};
constexpr int32_t kWidth = 40, kHeight = 30;
// From 100 ms to the end without 300-700 ms: frames 1, 4 and 5.
const TrimRequest kRequest{100, kWorkEndMs, {{300, 700}}};
const std::vector<int32_t> kKept = {1, 4, 5};

// Gives each test its working folders and a trash of its own. Relative paths such as movies/ and
// gif/ depend on the two setup calls in the constructor, so they must come before any file is
// written.
class SaveTrimTest : public ::testing::Test {
protected:
    SaveTrimTest() {
        InitStartupDirectory();
        CreateWorkingFolders();
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_hadDataHome = previous != nullptr;
        // Copied into a string because a later setenv may invalidate the pointer getenv returned.
        // The flag beside it keeps an unset variable apart from one set to an empty value, which
        // the destructor must restore differently.
        m_previousDataHome = m_hadDataHome ? previous : "";
        // The desktop trash lies in the Trash folder below XDG_DATA_HOME. Without this redirection
        // the tests would move their files into the trash of whoever runs them.
        useDataHome(dir.file("data"));
    }
    ~SaveTrimTest() override {
        if (m_hadDataHome)
            ::setenv("XDG_DATA_HOME", m_previousDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    static void useDataHome(const std::string& path) { ::setenv("XDG_DATA_HOME", path.c_str(), 1); }

    // A clip of six noise frames with the delays above, 15-bit as a recording writes it.
    static bool writeSourceClip(const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        // Carries a failure through the loop. The write stands before "&& ok", so later records
        // are still attempted, and fclose stands before "&& ok" at the end, so the file is closed
        // even after a failed write.
        bool ok = true;
        for (size_t i = 0; i < kDelays.size(); ++i) {
            FrameStore store(1);
            store.frames[0].width = kWidth;
            store.frames[0].height = kHeight;
            store.frames[0].delayMs = kDelays[i];
            // The seed is the frame number plus one, 1 to 6, so every run gets the same pictures
            // and a frame can be told from its neighbours by its pixels.
            store.frames[0].pixels = testing::randomFrame(kWidth, kHeight, uint32_t(i + 1));
            ok = WriteFrameRecord(store, file, 0, ClipPixelFormat::Rgb15) && ok;
        }
        return std::fclose(file) == 0 && ok;
    }

    // The work's GIF made from such a clip, as a finished work has it.
    static bool writeSourceGif(const std::string& name) {
        // The clip goes to temp/ and stays there. In movies/ it would count as the work's own clip
        // and change both where the frames come from and what the folder listings show.
        const std::string clipPath = "temp/" + name + ".clip";
        return writeSourceClip(clipPath) &&
               testing::convertClipToGif(clipPath, "gif/" + name + ".gif");
    }

    std::set<std::string> trashed() const {
        std::set<std::string> names;
        // Looks in the fixture's usual data folder whatever XDG_DATA_HOME holds at the moment. The
        // folder is missing until something is trashed, and iterating a missing folder throws, so
        // that case gives an empty set.
        const std::filesystem::path files = dir.path() / "data/Trash/files";
        if (std::filesystem::exists(files))
            for (const auto& entry : std::filesystem::directory_iterator(files))
                names.insert(entry.path().filename().string());
        return names;
    }

    // Returns a set because directory order is unspecified. Comparing the whole set also catches
    // stray files, such as a staged clip left behind. The folder must exist, or the iterator
    // throws.
    static std::set<std::string> filesIn(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Runs a save with the fixed time and no callbacks. Tests that need taken, reached or cancel
    // build their own job.
    static TrimSaveOutcome save(const std::string& name, TrimTarget target,
                                const TrimRequest& request = kRequest) {
        TrimSaveJob job;
        job.workName = name;
        job.request = request;
        job.target = target;
        job.now = 1389668810; // 2014-01-14
        return SaveTrimmedWork(job);
    }

    TempDir dir;

private:
    std::string m_previousDataHome;
    bool m_hadDataHome = false;
};

TEST_F(SaveTrimTest, WrittenClipReadsBackTheSameFramesAndABrokenOneLeavesTheFileAlone) {
    ASSERT_TRUE(writeSourceClip("movies/a.clip"));
    ClipFile source;
    ASSERT_TRUE(LoadClip("movies/a.clip", source));
    // Records taken out of order, with delays of their own, as a trim gives them.
    ClipFile picked;
    // The copied frame entries point into the byte buffer by dataOffset, so picked needs the same
    // bytes for those offsets to hold.
    picked.bytes = source.bytes;
    for (int32_t index : {4, 0, 2}) {
        ClipFrame frame = source.frames[size_t(index)];
        // Frames 4, 0 and 2 all last 100 ms in the source, which could not show a mixed-up order.
        // These become 74, 70 and 72 ms.
        frame.duration = 70 + index;
        picked.frames.push_back(frame);
    }
    // WriteClip returns an error text, empty on success.
    ASSERT_EQ(WriteClip(picked, "movies/b.clip"), "");
    ClipFile back;
    ASSERT_TRUE(LoadClip("movies/b.clip", back));
    ASSERT_EQ(back.frames.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(back.frames[k].duration, picked.frames[k].duration);
        EXPECT_EQ(back.frames[k].width, kWidth);
        EXPECT_EQ(back.frames[k].format, uint32_t(ClipPixelFormat::Rgb15));
        std::vector<uint8_t> expected, actual;
        ASSERT_TRUE(DecodeFrame(source, int32_t(k == 0 ? 4 : k == 1 ? 0 : 2), expected));
        ASSERT_TRUE(DecodeFrame(back, int32_t(k), actual));
        EXPECT_EQ(actual, expected);
    }

    const std::string before = ReadFile("movies/b.clip");
    // This is source frame 2, whose data starts after two earlier records. Its offset is therefore
    // above zero, and adding the whole buffer's size must pass the end. The two frames before it
    // are still valid, so a writer that replaced the file as it went would already have damaged
    // b.clip.
    picked.frames.back().packedLength = uint32_t(picked.bytes.size()); // runs past the bytes
    EXPECT_NE(WriteClip(picked, "movies/b.clip"), "");
    EXPECT_EQ(ReadFile("movies/b.clip"), before);
    // No partly written file may stay beside the two clips.
    EXPECT_EQ(filesIn("movies"), (std::set<std::string>{"a.clip", "b.clip"}));
}

TEST_F(SaveTrimTest, SameWorkFromTheGifPutsTheOldGifInTheTrashAndKeepsExactlyTheKeptFrames) {
    ASSERT_TRUE(writeSourceGif("w"));
    // Loaded before the save, which moves gif/w.gif away. Its rendered frames are the reference
    // for the new clip.
    GifAnimation original;
    ASSERT_TRUE(LoadGif("gif/w.gif", 0, 0, 0, 0, original));
    const std::string gifBytes = ReadFile("gif/w.gif");

    const TrimSaveOutcome outcome = save("w", TrimTarget::SameWork);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_EQ(outcome.workName, "w");
    EXPECT_EQ(outcome.clipPath, "movies/w.clip");
    EXPECT_EQ(outcome.keptFrames, 3);

    EXPECT_FALSE(std::filesystem::exists("gif/w.gif"));
    EXPECT_EQ(trashed(), (std::set<std::string>{"w.gif"}));
    EXPECT_EQ(ReadFile(dir.file("data/Trash/files/w.gif")), gifBytes);
    EXPECT_EQ(filesIn("movies"), (std::set<std::string>{"w.clip"}));

    ClipFile clip;
    ASSERT_TRUE(LoadClip("movies/w.clip", clip));
    ASSERT_EQ(clip.frames.size(), kKept.size());
    for (size_t k = 0; k < kKept.size(); ++k) {
        EXPECT_EQ(clip.frames[k].duration, kDelays[size_t(kKept[k])]);
        std::vector<uint8_t> expected, actual;
        // A GIF frame may build on those before it, so the reference is the rendered picture.
        // Frame 4 must come out whole although frames 2 and 3 are cut.
        ASSERT_TRUE(RenderGifFrame(original, kKept[k], expected));
        ASSERT_TRUE(DecodeFrame(clip, int32_t(k), actual));
        EXPECT_EQ(actual, expected) << "frame " << k;
    }
    // The first frame is gone: the work's picture is made again, the frame being narrower than
    // a thumbnail is its own picture.
    EXPECT_EQ(outcome.thumbnailWidth, kWidth);
    EXPECT_EQ(outcome.thumbnailHeight, kHeight);
    // Four bytes a pixel: 40 x 30 x 4 = 4800.
    EXPECT_EQ(outcome.thumbnail.size(), size_t(kWidth) * kHeight * 4);
}

TEST_F(SaveTrimTest, SameWorkFromTheClipTrashesTheOldClipAndGifAndSharesTheRecords) {
    // A work whose GIF came out too big: its clip stays beside it, and the frames come from it.
    ASSERT_TRUE(writeSourceGif("w"));
    ASSERT_TRUE(writeSourceClip("movies/w.clip"));
    ClipFile source;
    ASSERT_TRUE(LoadClip("movies/w.clip", source));
    const std::string clipBytes = ReadFile("movies/w.clip");

    // Keeping the first frame, the work's picture stays as it is.
    const TrimSaveOutcome outcome = save("w", TrimTarget::SameWork, {0, 700, {{100, 400}}});
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_TRUE(outcome.thumbnail.empty());
    EXPECT_EQ(trashed(), (std::set<std::string>{"w.clip", "w.gif"}));
    EXPECT_EQ(ReadFile(dir.file("data/Trash/files/w.clip")), clipBytes);
    EXPECT_FALSE(std::filesystem::exists("gif/w.gif"));

    ClipFile clip;
    ASSERT_TRUE(LoadClip("movies/w.clip", clip));
    const std::vector<int32_t> kept = {0, 3};
    ASSERT_EQ(clip.frames.size(), kept.size());
    for (size_t k = 0; k < kept.size(); ++k) {
        const ClipFrame& old = source.frames[size_t(kept[k])];
        EXPECT_EQ(clip.frames[k].duration, old.duration);
        EXPECT_EQ(clip.frames[k].format, uint32_t(ClipPixelFormat::Rgb15));
        // The packed pixels as they were: no second palette, no second packing.
        ASSERT_EQ(clip.frames[k].packedLength, old.packedLength);
        // The dropped records shift the offsets, so each side is read from its own dataOffset. The
        // length check above must stop the test on a mismatch, since this comparison uses the old
        // length for both buffers.
        EXPECT_TRUE(
            std::equal(clip.bytes.begin() + ptrdiff_t(clip.frames[k].dataOffset),
                       clip.bytes.begin() + ptrdiff_t(clip.frames[k].dataOffset + old.packedLength),
                       source.bytes.begin() + ptrdiff_t(old.dataOffset)));
    }
}

TEST_F(SaveTrimTest, NewWorkGetsANameOfItsOwnAndLeavesTheSourceAlone) {
    ASSERT_TRUE(writeSourceGif("w"));
    const std::string gifBytes = ReadFile("gif/w.gif");
    // The first name of the moment is held by a work the files do not show.
    const std::string held = RecordingNameAt(1389668810);
    TrimSaveJob job;
    job.workName = "w";
    job.request = kRequest;
    job.target = TrimTarget::NewWork;
    job.now = 1389668810;
    // Refuses just the name for 1389668810, so the save has to move on to the name one second
    // later.
    job.taken = [&](const std::string& name) { return name == held; };
    const TrimSaveOutcome outcome = SaveTrimmedWork(job);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_EQ(outcome.workName, RecordingNameAt(1389668811));
    EXPECT_EQ(outcome.clipPath, "movies/" + outcome.workName + ".clip");

    EXPECT_EQ(ReadFile("gif/w.gif"), gifBytes);
    EXPECT_TRUE(trashed().empty());
    EXPECT_EQ(filesIn("movies"), (std::set<std::string>{outcome.workName + ".clip"}));
    ClipFile clip;
    ASSERT_TRUE(LoadClip(outcome.clipPath, clip));
    ASSERT_EQ(clip.frames.size(), kKept.size());
    for (size_t k = 0; k < kKept.size(); ++k)
        EXPECT_EQ(clip.frames[k].duration, kDelays[size_t(kKept[k])]);
    EXPECT_EQ(outcome.thumbnailWidth, kWidth); // a new work needs its picture
}

// Each case must leave the GIF, the clip and the trash as they were and give a message that names
// the reason.
TEST_F(SaveTrimTest, AFailedSaveChangesNothing) {
    struct Case {
        const char* name;
        TrimTarget target;
        TrimRequest request;
        bool trashAvailable;
        bool withClip;
        const char* says; // a part of the message that tells the user why
        // Set only in the last case, which has no clip: with one beside it the frames would come
        // from the clip and the broken GIF would not be read.
        bool brokenGif = false;
    };
    // The source lasts 1000 ms, so cutting 0-1000 leaves no frame and an end of 1001 lies one
    // millisecond outside.
    const Case cases[] = {
        {"keeps nothing, same work",
         TrimTarget::SameWork,
         {0, 1000, {{0, 1000}}},
         true,
         false,
         "范围无效"},
        {"keeps nothing, new work",
         TrimTarget::NewWork,
         {0, 1000, {{0, 1000}}},
         true,
         true,
         "范围无效"},
        {"range past the end", TrimTarget::SameWork, {0, 1001, {}}, true, true, "范围无效"},
        {"no trash for the GIF", TrimTarget::SameWork, kRequest, false, false, "回收站"},
        {"no trash for the GIF and clip", TrimTarget::SameWork, kRequest, false, true, "回收站"},
        {"a GIF that cannot be read", TrimTarget::SameWork, kRequest, true, false, "无法读取",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("movies");
        std::filesystem::remove_all("gif");
        std::filesystem::remove_all(dir.file("data"));
        CreateWorkingFolders();
        ASSERT_TRUE(writeSourceGif("w"));
        if (c.brokenGif)
            testing::WriteFile("gif/w.gif", "GIF89a cut short");
        if (c.withClip) {
            ASSERT_TRUE(writeSourceClip("movies/w.clip"));
        }
        // Read after the GIF may have been replaced by the broken one, so the later comparison is
        // with what the save really found.
        const std::string gifBytes = ReadFile("gif/w.gif");
        const std::string clipBytes = c.withClip ? ReadFile("movies/w.clip") : "";
        // Where the data folder would have to lie below a file, there is no trash.
        testing::WriteFile(dir.file("blocker"), "");
        useDataHome(c.trashAvailable ? dir.file("data") : dir.file("blocker/data"));

        const TrimSaveOutcome outcome = save("w", c.target, c.request);
        useDataHome(dir.file("data"));
        EXPECT_FALSE(outcome.ok());
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(outcome.error.rfind("剪辑失败：", 0), 0u) << outcome.error;
        EXPECT_NE(outcome.error.find(c.says), std::string::npos) << outcome.error;
        EXPECT_TRUE(outcome.thumbnail.empty());
        EXPECT_EQ(ReadFile("gif/w.gif"), gifBytes);
        EXPECT_EQ(filesIn("movies"),
                  c.withClip ? std::set<std::string>{"w.clip"} : std::set<std::string>{});
        if (c.withClip) {
            EXPECT_EQ(ReadFile("movies/w.clip"), clipBytes);
        }
        EXPECT_TRUE(trashed().empty());
    }
}

// The process ends at each step of a save into the same work (in a child, which leaves at once
// without tidying anything); the next start then lists the work from the files it finds, and
// nothing of the save is left beside them.
TEST_F(SaveTrimTest, ASaveEndedAtAnyStepLeavesTheWorkListedAtTheNextStart) {
    struct Case {
        TrimSaveStep endsAt;
        bool withClip;
        const char* listed;
        size_t clipFrames; // of movies/w.clip afterwards; 0 for none
    };
    // The steps come in the order staged clip, old GIF, old clip, and the last is reported even
    // when there is no old clip. While an old GIF or clip is still in place, the next start drops
    // the staged clip; once both are gone, it becomes movies/w.clip. So with a clip, ending after
    // the GIF step leaves the old six frames, and ending after the clip step leaves the three kept
    // ones.
    const Case cases[] = {
        {TrimSaveStep::StagedClipWritten, false, "gif/w.gif", 0},
        {TrimSaveStep::OldGifInTrash, false, "movies/w.clip", kKept.size()},
        {TrimSaveStep::OldClipInTrash, false, "movies/w.clip", kKept.size()},
        {TrimSaveStep::StagedClipWritten, true, "gif/w.gif", kDelays.size()},
        {TrimSaveStep::OldGifInTrash, true, "movies/w.clip", kDelays.size()},
        {TrimSaveStep::OldClipInTrash, true, "movies/w.clip", kKept.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << int(c.endsAt) << ", clip " << c.withClip);
        std::filesystem::remove_all("movies");
        std::filesystem::remove_all("gif");
        std::filesystem::remove_all(dir.file("data"));
        CreateWorkingFolders();
        ASSERT_TRUE(writeSourceGif("w"));
        if (c.withClip) {
            ASSERT_TRUE(writeSourceClip("movies/w.clip"));
        }
        // The child works on the same files but has its own memory. It must leave through _exit: a
        // normal return would run the fixture's destructors and carry on with the tests in a
        // second process.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TrimSaveJob job;
            job.workName = "w";
            job.request = kRequest;
            job.reached = [&c](TrimSaveStep step) {
                if (step == c.endsAt)
                    ::_exit(0);
            };
            SaveTrimmedWork(job);
            ::_exit(1); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Exit code 1 means the save returned without reaching the step, and a signal means it
        // crashed. In both cases the files would not show the intended interruption.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        // Stands for the next start and has to run before the listing, which is expected to see
        // the files already settled.
        RecoverInterruptedSaves();
        EXPECT_EQ(ListWorkPaths(), std::vector<std::string>{c.listed});
        EXPECT_EQ(filesIn("movies"),
                  c.clipFrames > 0 ? std::set<std::string>{"w.clip"} : std::set<std::string>{});
        if (c.clipFrames > 0) {
            ClipFile clip;
            ASSERT_TRUE(LoadClip("movies/w.clip", clip));
            EXPECT_EQ(clip.frames.size(), c.clipFrames);
        }
    }
}

TEST_F(SaveTrimTest, TheNextStartRemovesClipsCutShortWhileTheyWereWritten) {
    ASSERT_TRUE(writeSourceGif("w"));
    ASSERT_TRUE(writeSourceClip("movies/w.clip"));
    const std::string clipBytes = ReadFile("movies/w.clip");
    // Both leftovers belong to a work whose own files are in place, so they are removed by name
    // and never take the clip's place. The unrelated text file must survive.
    testing::WriteFile("movies/w.clip.trim.tmp", "half a clip");
    testing::WriteFile("movies/w.clip.tmp", "half a clip");
    testing::WriteFile("movies/notes.txt", "not ours to remove");

    RecoverInterruptedSaves();
    EXPECT_EQ(filesIn("movies"), (std::set<std::string>{"notes.txt", "w.clip"}));
    EXPECT_EQ(ReadFile("movies/w.clip"), clipBytes);
    // With a GIF and a clip of the same name, the work is listed once, by its GIF.
    EXPECT_EQ(ListWorkPaths(), std::vector<std::string>{"gif/w.gif"});
}

// A save given up before its kept frames are gathered, or once they are on the disk but before the
// old files move: either way the work stays as it was and nothing of the save is left.
TEST_F(SaveTrimTest, ACancelledSaveLeavesTheWorkAsItWas) {
    for (const bool afterStaging : {false, true}) {
        SCOPED_TRACE(afterStaging ? "after the staged clip" : "before anything");
        std::filesystem::remove_all("movies");
        std::filesystem::remove_all("gif");
        CreateWorkingFolders();
        ASSERT_TRUE(writeSourceGif("w"));
        const std::string gifBytes = ReadFile("gif/w.gif");
        // Already 1 for the first kind of cancel. For the second it starts at 0, and the callback
        // below raises it once the staged clip is written.
        std::atomic<uint8_t> cancel{afterStaging ? uint8_t(0) : uint8_t(1)};
        TrimSaveJob job;
        job.workName = "w";
        job.request = kRequest;
        job.cancel = &cancel;
        job.reached = [&cancel](TrimSaveStep step) {
            if (step == TrimSaveStep::StagedClipWritten)
                cancel = 1;
        };
        const TrimSaveOutcome outcome = SaveTrimmedWork(job);
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_FALSE(outcome.ok());
        EXPECT_EQ(ReadFile("gif/w.gif"), gifBytes);
        // Recovery is not run here, so the cancelled save itself has to remove its staged clip.
        EXPECT_TRUE(filesIn("movies").empty());
        EXPECT_TRUE(trashed().empty());
    }
}

} // namespace
} // namespace vp
