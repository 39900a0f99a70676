#include "tests/library/LibraryFixture.h"

#include "gifmaking/GifAnimation.h"
#include "gifmaking/SizeTargeting.h"
#include "library/WorkText.h"
#include "tests/support/FolderWatch.h"

#include <set>
#include <tuple>

namespace vp {
namespace {

using testing::LibraryTest;

constexpr char kWork[] = "2014.01.14.11.06.50";

// The frame numbers a hovered tile shows, one per 50 ms tick.
std::vector<int> framesPerTick(testing::WindowHarness& harness, CMovieThumbnail* tile, int ticks) {
    std::vector<int> frames;
    for (int i = 0; i < ticks; ++i) {
        harness.advance(50);
        frames.push_back(tile->frameNumber());
    }
    return frames;
}

TEST_F(LibraryTest, AClipPlaysUnderThePointerStrictlyAfterEachFramesDuration) {
    // 83 ms frames step every second tick (100 ms); 100 ms frames only every third (150 ms).
    const struct {
        int32_t durationMs;
        std::vector<int> frames;
    } cases[] = {{83, {0, 1, 1, 2, 2, 3}}, {100, {0, 0, 1, 1, 1, 2}}};
    for (const auto& c : cases) {
        library.reset();
        std::filesystem::remove_all("movies");
        std::filesystem::create_directory("movies");
        ASSERT_TRUE(clipWritten(kWork, testing::screenFrames(8, 40, 30), 40, 30, c.durationMs));
        open();
        CMovieThumbnail* t = tile(0);
        harness.leave();
        harness.move(t, QPoint(100, 50));
        EXPECT_TRUE(t->isHovered());
        EXPECT_EQ(framesPerTick(harness, t, 6), c.frames) << c.durationMs;
        EXPECT_EQ(t->picture().size(), QSize(40, 30)); // the recorded frame, before any bar
    }
}

TEST_F(LibraryTest, AHoveredGifPlaysAndShowsItsLengthAndSizeUntilThePointerLeaves) {
    // Frames of 125 ms are written as 12 hundredths: 20 frames last 2.4 s.
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(20, 60, 40), 60, 40));
    addThumbnail(kWork, 60, 40, 0xFF4080C0);
    open();
    CMovieThumbnail* t = tile(0);
    EXPECT_EQ(t->picture().pixel(10, 10) & 0xFFFFFF, 0x4080C0u);

    harness.move(t, QPoint(100, 110)); // over the status line's place
    ASSERT_TRUE(t->hasGif());
    EXPECT_TRUE(t->statusShown());
    const std::string expected =
        DurationAndSizeText(2400, MeasureFile("gif/" + std::string(kWork) + ".gif"));
    EXPECT_EQ(t->statusText(), expected);
    EXPECT_EQ(t->statusText().substr(0, 11), "时长:3秒");
    harness.advance(50);
    EXPECT_EQ(t->frameNumber(), 0);
    harness.advance(100); // 150 ms > 120 ms
    EXPECT_EQ(t->frameNumber(), 1);
    EXPECT_EQ(t->picture().size(), QSize(60, 40));
    EXPECT_NE(t->picture().pixel(10, 10) & 0xFFFFFF, 0x4080C0u);

    harness.leave();
    harness.advance(50);
    EXPECT_FALSE(t->isHovered());
    EXPECT_FALSE(t->hasGif());
    EXPECT_FALSE(t->statusShown());
    EXPECT_EQ(t->picture().pixel(10, 10) & 0xFFFFFF, 0x4080C0u); // the thumbnail again
}

TEST_F(LibraryTest, AWorkWithoutAThumbnailShowsItsFirstFrame) {
    // A recording cut short by a crash has a clip but never reached the thumbnail database; a
    // finished work whose entry is missing has only its GIF. The first frame is red, the others
    // blue.
    std::vector<testing::Frame> frames(3, testing::Frame(size_t(40) * 30 * 4));
    testing::fill(frames[0], 0xFFF00000u);
    testing::fill(frames[1], 0xFF0000F0u);
    testing::fill(frames[2], 0xFF0000F0u);
    for (const bool withClip : {true, false}) {
        library.reset();
        std::filesystem::remove_all("movies");
        std::filesystem::remove_all("gif");
        CreateWorkingFolders();
        if (withClip)
            ASSERT_TRUE(clipWritten(kWork, frames, 40, 30));
        else
            ASSERT_TRUE(gifWritten(kWork, frames, 40, 30));
        open();
        CMovieThumbnail* t = tile(0);
        ASSERT_EQ(t->picture().size(), QSize(40, 30)) << withClip;
        const QColor shown = t->picture().pixelColor(20, 15);
        EXPECT_GT(shown.red(), 200) << withClip;
        EXPECT_LT(shown.blue(), 40) << withClip;
    }
}

TEST_F(LibraryTest, ATilesMenuEndsItsPlayingAndItsLengthAndSizeLine) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(4, 60, 40), 60, 40));
    addThumbnail(kWork, 60, 40, 0xFF4080C0);
    open();
    CMovieThumbnail* t = tile(0);
    harness.move(t, QPoint(100, 50));
    ASSERT_TRUE(t->statusShown());
    // Whatever the menu led to (a share window, a file dialog, a file manager, or nothing), the
    // pointer no longer rests on the tile as it did: the line goes, and comes back with the next
    // move over the tile.
    for (const int answer : {CMovieThumbnail::kCmdShare, 0}) {
        desktop.menuAnswer = answer;
        harness.click(t, QPoint(100, 50), Qt::RightButton);
        harness.advance(50);
        EXPECT_FALSE(t->isHovered()) << answer;
        EXPECT_FALSE(t->statusShown()) << answer;
        EXPECT_EQ(t->picture().pixel(10, 10) & 0xFFFFFF, 0x4080C0u) << answer;
        harness.move(t, QPoint(90, 40));
        EXPECT_TRUE(t->statusShown()) << answer;
    }
}

TEST_F(LibraryTest, ATooBigClipRunsAgainWithASmallerBoxAndLosesItsClipOnlyBelowTheTarget) {
    // Noise packs badly: at 320 x 320 the first GIF is well above 1 MB.
    ASSERT_TRUE(clipWritten(kWork, testing::noiseFrames(12, 320, 320), 320, 320));
    open();
    CMovieThumbnail* t = tile(0);
    const std::string clip = std::string("movies/") + kWork + ".clip";
    const std::string gif = std::string("gif/") + kWork + ".gif";
    std::vector<std::pair<uint32_t, uint32_t>> boxes;
    std::vector<std::string> captions;
    bool clipGoneEarly = false;
    std::vector<std::string> ready; // the GIF is told ready once, when the clip is gone
    library->onGifReady = [&](const CMovieThumbnail& done) {
        ready.push_back(done.gifPath() + (std::filesystem::exists(clip) ? " with clip" : ""));
    };
    ASSERT_TRUE(stepUntil([&] { return !t->hasClip() || t->hasFailed(); },
                          [&] {
                              if (t->isConverting() &&
                                  (boxes.empty() ||
                                   boxes.back() != std::pair(t->boxWidth(), t->boxHeight())))
                                  boxes.emplace_back(t->boxWidth(), t->boxHeight());
                              if (t->isConverting())
                                  captions.push_back(t->statusText());
                              if (t->hasClip() && !std::filesystem::exists(clip))
                                  clipGoneEarly = true;
                          }));
    EXPECT_FALSE(t->hasFailed());
    EXPECT_FALSE(clipGoneEarly);
    EXPECT_EQ(ready, std::vector<std::string>{gif});
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::pair(320u, 320u));
    EXPECT_LT(boxes[1].first, 320u);
    EXPECT_EQ(boxes[1].first, boxes[1].second);
    EXPECT_LT(MeasureFile(gif), SizeLimitBytes(1));
    EXPECT_FALSE(std::filesystem::exists(clip));
    const testing::GifDump dump = testing::readGif(gif);
    EXPECT_EQ(uint32_t(dump.width), boxes.back().first);
    for (const std::string& caption : captions)
        EXPECT_TRUE(caption == "压缩大小" || caption == "视频生成" || caption == "最优色彩匹配" ||
                    caption == "压缩到最小" || caption == "保存GIF文件")
            << caption;
}

// A size target beyond the three of fileMega (其他…, 10 MB): a clip whose GIF is above 3 MB at
// its own size keeps that size in one run.
TEST_F(LibraryTest, TheConversionAimsBelowTheTargetBeyondTheThree) {
    SetTargetMegabytes(settings, 10);
    ASSERT_TRUE(clipWritten(kWork, testing::noiseFrames(12, 600, 600), 600, 600));
    open();
    CMovieThumbnail* t = tile(0);
    const std::string gif = std::string("gif/") + kWork + ".gif";
    std::vector<uint32_t> widths;
    ASSERT_TRUE(convertNoting(*t, widths));
    EXPECT_FALSE(t->hasFailed());
    EXPECT_EQ(widths, std::vector<uint32_t>{600});
    const uint64_t bytes = MeasureFile(gif);
    EXPECT_GT(bytes, SizeLimitBytes(3));
    EXPECT_LT(bytes, SizeLimitBytes(10));
    EXPECT_EQ(testing::readGif(gif).width, 600);
}

// The works folder watched while a work runs several passes: no GIF above the target ever stands
// in it (a file manager or a chat's file picker would offer it), and the work's GIF appears once,
// finished; the passes' files are gone from the temporary folder afterwards.
TEST_F(LibraryTest, TheWorksFolderOnlyEverHoldsTheFinishedGif) {
    for (const bool best : {false, true}) {
        SCOPED_TRACE(best);
        library.reset();
        std::filesystem::remove_all("gif");
        std::filesystem::create_directory("gif");
        settings.more.best = best;
        ASSERT_TRUE(clipWritten(kWork, testing::noiseFrames(12, 320, 320), 320, 320));
        testing::FolderWatch watch("gif");
        ASSERT_TRUE(watch.watching());
        open();
        CMovieThumbnail* t = tile(0);
        std::set<std::pair<uint32_t, uint32_t>> boxes;
        uint64_t largestSeen = 0;
        ASSERT_TRUE(
            stepUntil([&] { return !t->hasClip() || t->hasFailed(); },
                      [&] {
                          if (t->isConverting())
                              boxes.emplace(t->boxWidth(), t->boxHeight());
                          for (const auto& entry : std::filesystem::directory_iterator("gif"))
                              largestSeen = std::max(largestSeen, MeasureFile(entry.path()));
                      }));
        EXPECT_FALSE(t->hasFailed());
        EXPECT_GE(boxes.size(), 2u) << "several passes";
        EXPECT_LT(largestSeen, SizeLimitBytes(1));
        const std::string gif = std::string(kWork) + ".gif";
        EXPECT_EQ(watch.appeared(), std::vector<std::string>{gif});
        EXPECT_LT(MeasureFile("gif/" + gif), SizeLimitBytes(1));
        EXPECT_TRUE(std::filesystem::is_empty("temp"));
    }
}

// A conversion that the program did not live to finish leaves its passes aside; the next start
// removes them (and what an older version kept beside the GIF) and converts the clip again.
TEST_F(LibraryTest, PassesLeftAsideByAnEndedProgramGoAtTheNextStart) {
    ASSERT_TRUE(clipWritten(kWork, testing::screenFrames(3, 40, 30), 40, 30));
    const std::string w = kWork;
    const std::vector<std::string> leftovers = {
        "temp/" + w + ".gif.pass", "temp/" + w + ".gif.pass.part", "temp/" + w + ".gif.fit",
        "gif/" + w + ".gif.fit", "gif/." + w + ".gif.pass"};
    for (const std::string& path : leftovers)
        testing::WriteFile(path, std::string(3000, 'x'));
    testing::WriteFile("temp/Upload.htm", "<html/>"); // not a conversion's: it stays
    open();
    EXPECT_EQ(names(), std::vector<std::string>{kWork});
    for (const std::string& path : leftovers)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::exists("temp/Upload.htm"));
    ASSERT_TRUE(stepUntil([&] { return !tile(0)->hasClip() || tile(0)->hasFailed(); }));
    EXPECT_FALSE(tile(0)->hasFailed());
    EXPECT_TRUE(std::filesystem::exists("gif/" + w + ".gif"));
}

// With 画质优先 the tile runs the filling loop (frames this small start at their own size, larger
// ones with a probe), ending below the target and close to it, with no GIF kept aside left behind.
TEST_F(LibraryTest, WithBestTheTileFillsTheTargetAndLeavesNoGifAside) {
    settings.more.best = true;
    ASSERT_TRUE(clipWritten(kWork, testing::noiseFrames(12, 320, 320), 320, 320));
    open();
    CMovieThumbnail* t = tile(0);
    const std::string gif = std::string("gif/") + kWork + ".gif";
    std::vector<uint32_t> widths;
    ASSERT_TRUE(convertNoting(*t, widths));
    EXPECT_FALSE(t->hasFailed());
    ASSERT_GE(widths.size(), 2u);
    EXPECT_EQ(widths[0], 320u);
    const uint64_t bytes = MeasureFile(gif);
    EXPECT_LT(bytes, SizeLimitBytes(1));
    const testing::GifDump dump = testing::readGif(gif);
    EXPECT_TRUE(bytes >= SizeLimitBytes(1) * 93 / 100 || dump.width == 320) << bytes;
    EXPECT_TRUE(std::filesystem::is_empty("temp")) << "no GIF left aside";
}

TEST_F(LibraryTest, AGifThatCannotBeMeasuredNeverCostsTheClip) {
    ASSERT_TRUE(clipWritten(kWork, testing::screenFrames(3, 40, 30), 40, 30));
    // Something that is not a file stands where the GIF goes: the run cannot put it there.
    std::filesystem::create_directory(std::string("gif/") + kWork + ".gif");
    open();
    CMovieThumbnail* t = tile(0);
    bool toldReady = false;
    library->onGifReady = [&](const CMovieThumbnail&) { toldReady = true; };
    ASSERT_TRUE(stepUntil([&] { return t->hasFailed(); }));
    EXPECT_FALSE(toldReady);
    EXPECT_TRUE(t->hasClip());
    EXPECT_TRUE(std::filesystem::exists(std::string("movies/") + kWork + ".clip"));
    EXPECT_FALSE(t->isConverting());
    EXPECT_TRUE(t->statusShown());
    EXPECT_EQ(t->statusText(), "GIF生成失败，录像已保留");
    harness.advance(2000);
    EXPECT_FALSE(t->isConverting()); // no endless retries
    EXPECT_EQ(library->CountConverting(), 0);
}

TEST_F(LibraryTest, ARunThatWritesNothingKeepsTheClipThoughAnOlderGifHasTheName) {
    // A finished work of the name, well below the target...
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    const std::string gif = std::string("gif/") + kWork + ".gif";
    const std::string olderGif = testing::ReadFile(gif);
    // ...and a recording of the same name whose first frame claims a width no GIF can have, so
    // that its run writes nothing.
    const std::string clip = std::string("movies/") + kWork + ".clip";
    ASSERT_TRUE(clipWritten(kWork, testing::screenFrames(3, 40, 30), 40, 30));
    std::string bytes = testing::ReadFile(clip);
    bytes.replace(36, 4, std::string("\x70\x11\x01\x00", 4)); // 70000
    testing::WriteFile(clip, bytes);
    open();
    CMovieThumbnail* t = tile(0);
    ASSERT_TRUE(stepUntil([&] { return t->hasFailed() || !t->hasClip(); }));
    EXPECT_TRUE(t->hasClip());
    EXPECT_EQ(testing::ReadFile(clip), bytes);
    EXPECT_EQ(t->statusText(), "GIF生成失败，录像已保留");
    EXPECT_EQ(testing::ReadFile(gif), olderGif);
}

TEST_F(LibraryTest, DeletingAConvertingWorkStopsItFirstAndTrashesItsFiles) {
    ASSERT_TRUE(clipWritten(kWork, testing::screenFrames(60, 320, 240), 320, 240));
    open();
    CMovieThumbnail* t = tile(0);
    ASSERT_TRUE(stepUntil([&] { return t->isConverting(); }));

    desktop.menuAnswer = CMovieThumbnail::kCmdDelete;
    harness.click(t, QPoint(100, 50), Qt::RightButton);
    ASSERT_EQ(desktop.menus.size(), 1u);
    EXPECT_EQ(desktop.menus[0].size(), 6u);
    EXPECT_TRUE(library->tiles().empty());
    EXPECT_EQ(library->CountConverting(), 0);
    harness.advance(1000); // nothing of the stopped run turns up later
    EXPECT_EQ(filesIn("gif"), std::vector<std::string>{});
    EXPECT_EQ(filesIn("movies"), std::vector<std::string>{});
    // A slip of the mouse loses nothing: the clip waits in the trash, which only the user may
    // look into.
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/Trash/files/") + kWork + ".clip"));
    for (const char* folder : {"data/Trash", "data/Trash/files", "data/Trash/info"})
        EXPECT_EQ(std::filesystem::status(dir.file(folder)).permissions() &
                      std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << folder;
}

// A trash is there but cannot take the work's files: its "files" folder lies on another device
// (a move would be a copy), or no record of a thrown-away file can be made in its "info" folder.
class TrashRefusesTest : public LibraryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TrashRefusesTest, TheWorkStaysWholeAndTheUserIsTold) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    ASSERT_TRUE(clipWritten(kWork, testing::screenFrames(3, 40, 30), 40, 30));
    std::filesystem::create_directories(dir.file("data/Trash/files"));
    std::filesystem::create_directories(dir.file("data/Trash/info"));
    const std::filesystem::path folder = dir.file(std::string("data/Trash/") + GetParam());
    std::filesystem::remove(folder);
    char elsewhere[] = "/dev/shm/vorplex-trash-XXXXXX";
    if (std::string(GetParam()) == "files") {
        ASSERT_NE(::mkdtemp(elsewhere), nullptr);
        std::filesystem::create_directory_symlink(elsewhere, folder);
    } else {
        std::filesystem::create_directory_symlink("/proc/self", folder);
    }
    open();
    CMovieThumbnail* t = tile(0);
    ASSERT_TRUE(t->isWaiting());
    EXPECT_FALSE(library->DeleteWork(t));
    if (std::string(GetParam()) == "files")
        std::filesystem::remove_all(elsewhere);
    EXPECT_EQ(filesIn("gif"), std::vector<std::string>{std::string(kWork) + ".gif"});
    EXPECT_EQ(filesIn("movies"), std::vector<std::string>{std::string(kWork) + ".clip"});
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_NE(desktop.errors[0].find(dir.file("movies/") + kWork + ".clip"), std::string::npos);
    // The work is still shown and goes on: its clip converts as before.
    ASSERT_EQ(library->tiles(), std::vector<CMovieThumbnail*>{t});
    EXPECT_TRUE(t->isWaiting());
    ASSERT_TRUE(stepUntil([&] { return !t->hasClip(); }));
    EXPECT_EQ(filesIn("movies"), std::vector<std::string>{});
    library->shareWork(t->workName());
    EXPECT_EQ(sharer.shared, std::vector<std::string>{std::string("gif/") + kWork + ".gif"});
}

INSTANTIATE_TEST_SUITE_P(Folders, TrashRefusesTest, ::testing::Values("files", "info"));

TEST_F(LibraryTest, DeletingWithoutATrashDeletesTheFiles) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    testing::WriteFile(dir.file("data"), "a file where the trash would go");
    open();
    EXPECT_TRUE(library->DeleteWork(tile(0)));
    EXPECT_EQ(filesIn("gif"), std::vector<std::string>{});
    EXPECT_TRUE(library->tiles().empty());
    // Nothing was left in a make-shift trash of the start-up directory either.
    EXPECT_FALSE(std::filesystem::exists("files"));
    EXPECT_FALSE(std::filesystem::exists("info"));
}

TEST_F(LibraryTest, SaveAsCopiesTheGifAndReportsAFailedCopy) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    open();
    CMovieThumbnail* t = tile(0);
    desktop.saveAnswer = dir.file("copy.gif");
    t->onCommand(CMovieThumbnail::kCmdSaveAs);
    ASSERT_EQ(desktop.proposedPaths.size(), 1u);
    EXPECT_TRUE(desktop.proposedPaths[0].ends_with(std::string("/") + kWork + ".gif"));
    EXPECT_EQ(desktop.offeredFilters, "动图文件 (*.gif);;所有文件 (*.*)");
    EXPECT_EQ(testing::ReadFile(dir.file("copy.gif")),
              testing::ReadFile(std::string("gif/") + kWork + ".gif"));
    EXPECT_TRUE(desktop.errors.empty());

    desktop.saveAnswer = dir.file("no/such/folder/copy.gif");
    t->onCommand(CMovieThumbnail::kCmdSaveAs);
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_NE(desktop.errors[0].find(desktop.saveAnswer), std::string::npos);

    desktop.saveAnswer.clear(); // cancelled
    t->onCommand(CMovieThumbnail::kCmdSaveAs);
    EXPECT_EQ(desktop.errors.size(), 1u);
}

TEST_F(LibraryTest, SaveAsAddsTheGifEndingToANameTypedWithoutOne) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    open();
    const std::string gif = testing::ReadFile(std::string("gif/") + kWork + ".gif");
    // typed name, file written, file that must not appear
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"mine", "mine.gif", "mine"},
        {"mine.GIF", "mine.GIF", "mine.GIF.gif"},
        {"my.work/mine", "my.work/mine.gif", "my.work/mine"}, // a dot in the folder is no ending
    };
    std::filesystem::create_directory(dir.file("my.work"));
    for (const auto& [typed, written, absent] : cases) {
        SCOPED_TRACE(typed);
        desktop.saveAnswer = dir.file(typed);
        tile(0)->onCommand(CMovieThumbnail::kCmdSaveAs);
        EXPECT_EQ(testing::ReadFile(dir.file(written)), gif);
        EXPECT_FALSE(std::filesystem::exists(dir.file(absent)));
    }
    EXPECT_TRUE(desktop.errors.empty());

    // The dialog asked about "mine" only: an existing "mine.gif" is kept and the user told.
    testing::WriteFile(dir.file("mine.gif"), "kept");
    desktop.saveAnswer = dir.file("mine");
    tile(0)->onCommand(CMovieThumbnail::kCmdSaveAs);
    EXPECT_EQ(testing::ReadFile(dir.file("mine.gif")), "kept");
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_NE(desktop.errors[0].find(dir.file("mine.gif")), std::string::npos);
}

TEST_F(LibraryTest, ShareAndOpenFolderNameTheWorksGif) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    ASSERT_TRUE(clipWritten("2014.01.14.11.07.00", testing::screenFrames(2, 40, 30), 40, 30));
    open();
    CMovieThumbnail* pending = tile(0); // a clip without its GIF yet
    CMovieThumbnail* finished = tile(1);
    library->shareWork(pending->workName());
    EXPECT_TRUE(sharer.shared.empty());

    library->shareWork(finished->workName()); // asked by name, not hovered
    harness.click(finished, QPoint(100, 50)); // a click on a playing work
    EXPECT_EQ(sharer.shared, (std::vector<std::string>(2, std::string("gif/") + kWork + ".gif")));

    finished->onCommand(CMovieThumbnail::kCmdOpenFolder);
    EXPECT_EQ(desktop.shownInFolder, std::vector<std::string>{dir.file("gif/") + kWork + ".gif"});
    EXPECT_TRUE(desktop.errors.empty());

    // No file manager could be started: the user is told where the work lies.
    desktop.fileManagerStarts = false;
    finished->onCommand(CMovieThumbnail::kCmdOpenFolder);
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_NE(desktop.errors[0].find("无法打开文件管理器"), std::string::npos);
    EXPECT_NE(
        desktop.errors[0].find(std::filesystem::path(dir.file("gif/")).parent_path().string()),
        std::string::npos);
}

} // namespace
} // namespace vp
