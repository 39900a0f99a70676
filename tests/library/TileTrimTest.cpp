#include "tests/library/HostileGif.h"
#include "tests/library/LibraryFixture.h"

#include "gifmaking/GifAnimation.h"
#include "gifmaking/SizeTargeting.h"
#include "library/WorkText.h"
#include "library/ui/CTrimDlg.h"

#include <QApplication>

namespace vp {
namespace {

using testing::LibraryTest;

constexpr char kWork[] = "2014.01.14.11.06.50";
const std::string kGif = std::string("gif/") + kWork + ".gif";
const std::string kClip = std::string("movies/") + kWork + ".clip";

// 30 frames of 100 ms (3 s); from 200 to 900 ms without 400-600 ms keeps frames 2, 3, 6, 7 and 8:
// 500 ms.
const TrimRequest kRequest{200, 900, {{400, 600}}};
constexpr size_t kKeptFrames = 5;

// The captions of a waiting or converting tile. "剪辑中" is not among them, so a tile still showing
// it after the save fails the check.
bool isConversionCaption(const std::string& caption) {
    return caption == "等待优化" || caption == "压缩大小" || caption == "视频生成" ||
           caption == "最优色彩匹配" || caption == "压缩到最小" || caption == "保存GIF文件";
}

// Counts the windows Qt itself knows, hidden ones too, so one the library has lost track of still
// shows up.
int trimWindowCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (dynamic_cast<CTrimDlg*>(widget) != nullptr)
            ++count;
    return count;
}

class TileTrimTest : public LibraryTest {
protected:
    // The tile's conversion has ended (or none was needed) and no trim is being saved.
    bool settled(CMovieThumbnail* t) const {
        // A clip that has not failed still has a conversion to come, so the last clause keeps an
        // idle moment before it from passing as the end.
        return library->trimsBeingSaved() == 0 && !t->isTrimming() && !t->isWaiting() &&
               !t->isConverting() && (!t->hasClip() || t->hasFailed());
    }
};

TEST_F(TileTrimTest, TheMenuOffersTrimAfterShareAndOpensOneWindowPerWork) {
    ASSERT_TRUE(gifWritten("2014.01.14.11.06.49", testing::screenFrames(2, 40, 30), 40, 30));
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    open();
    desktop.menuAnswer = CMovieThumbnail::kCmdTrim;
    auto chooseTrim = [&](CMovieThumbnail* t) {
        harness.click(t, QPoint(100, 50), Qt::RightButton);
        testing::WindowHarness::processEvents();
    };
    chooseTrim(tile(0));
    ASSERT_EQ(desktop.menus.size(), 1u);
    std::vector<std::string> texts;
    for (const MenuItem& item : desktop.menus[0])
        texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"分享", "剪辑", "打开文件夹", "另存为", "导出为…",
                                               "删除"}));
    EXPECT_EQ(desktop.menus[0][1].id, CMovieThumbnail::kCmdTrim);

    CTrimDlg* first = library->trimWindow(kWork);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->workName(), kWork);
    EXPECT_TRUE(first->isVisible());
    // The second 剪辑 of a work raises its window; another work gets one of its own.
    chooseTrim(tile(0));
    EXPECT_EQ(library->trimWindow(kWork), first);
    EXPECT_EQ(trimWindowCount(), 1);
    chooseTrim(tile(1));
    ASSERT_NE(library->trimWindow("2014.01.14.11.06.49"), nullptr);
    EXPECT_NE(library->trimWindow("2014.01.14.11.06.49"), first);
    EXPECT_EQ(trimWindowCount(), 2);

    // A window that went (closed and deleted) is not asked for again; the next 剪辑 opens a new
    // one.
    delete first;
    EXPECT_EQ(library->trimWindow(kWork), nullptr);
    chooseTrim(tile(0));
    EXPECT_NE(library->trimWindow(kWork), nullptr);
    EXPECT_EQ(trimWindowCount(), 2);
    library.reset(); // the page takes its windows with it
    EXPECT_EQ(trimWindowCount(), 0);
}

TEST_F(TileTrimTest, SavingIntoTheWorkConvertsTheKeptFramesAsANewRecordingsAndTrashesTheOldGif) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(30, 60, 40), 60, 40, 100));
    addThumbnail(kWork, 60, 40, 0xFF4080C0);
    // Read before the save, which moves this file to the trash; the copy there must match it byte
    // for byte.
    const std::string oldGif = testing::ReadFile(kGif);
    open();
    CMovieThumbnail* t = tile(0);
    ASSERT_EQ(t->picture().pixel(10, 10) & 0xFFFFFF, 0x4080C0u);

    library->SaveTrim(kWork, kRequest, TrimTarget::SameWork);
    EXPECT_TRUE(t->isTrimming());
    EXPECT_TRUE(t->statusShown());
    EXPECT_EQ(t->statusText(), "剪辑中");
    std::vector<std::string> captions;
    // The tile starts without a clip, so being settled alone does not show that the trimmed clip
    // was converted. The flag makes the wait last until a conversion was seen.
    bool converted = false;
    ASSERT_TRUE(stepUntil([&] { return converted && settled(t); },
                          [&] {
                              if (t->isWaiting() || t->isConverting()) {
                                  converted = true;
                                  captions.push_back(t->statusText());
                              }
                          }));
    EXPECT_FALSE(t->hasFailed());
    for (const std::string& caption : captions)
        EXPECT_TRUE(isConversionCaption(caption)) << caption;
    EXPECT_TRUE(desktop.errors.empty());

    const testing::GifDump dump = testing::readGif(kGif);
    ASSERT_TRUE(dump.ok);
    ASSERT_EQ(dump.images.size(), kKeptFrames);
    // 10 hundredths are the source's 100 ms: the kept frames retain their durations.
    for (const auto& image : dump.images)
        EXPECT_EQ(image.delayCs, 10);
    EXPECT_LT(MeasureFile(kGif), SizeLimitBytes(1));
    EXPECT_FALSE(std::filesystem::exists(kClip));
    EXPECT_EQ(testing::ReadFile(dir.file("data/Trash/files/") + kWork + ".gif"), oldGif);

    // The first frame went: the picture is the new first frame's, now and on a later start.
    EXPECT_NE(t->picture().pixel(10, 10) & 0xFFFFFF, 0x4080C0u);
    ThumbnailIndex later;
    LoadThumbnails(later);
    const ThumbnailEntry* entry = FindThumbnail(later, kWork);
    ASSERT_NE(entry, nullptr);
    uint32_t laterPixel = 0;
    // Rows are stored bottom up: with a height of 40, picture row 10 is stored row 29, so the
    // pixel at (10, 10) starts at byte (29 * 60 + 10) * 4 = 7000.
    std::memcpy(&laterPixel, entry->pixels.data() + (size_t(entry->height - 1 - 10) * 60 + 10) * 4,
                4);
    EXPECT_NE(laterPixel & 0xFFFFFF, 0x4080C0u);

    harness.move(t, QPoint(100, 50));
    // 5 kept frames of 100 ms.
    EXPECT_EQ(t->statusText(), DurationAndSizeText(500, MeasureFile(kGif)));
}

TEST_F(TileTrimTest, SavingIntoANewWorkPutsItsTileAtTheTopAndLeavesTheSourceAlone) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(30, 60, 40), 60, 40, 100));
    const std::string oldGif = testing::ReadFile(kGif);
    open();
    library->SaveTrim(kWork, kRequest, TrimTarget::NewWork);
    EXPECT_FALSE(tile(0)->isTrimming());
    // The size is checked first because tile(0) is the source until the new work's tile takes the
    // top place.
    ASSERT_TRUE(stepUntil([&] { return library->tiles().size() == 2 && settled(tile(0)); }));
    EXPECT_EQ(tile(1)->workName(), kWork);
    const std::string name = tile(0)->workName();
    EXPECT_NE(name, kWork);
    EXPECT_FALSE(tile(0)->hasFailed());
    const testing::GifDump dump = testing::readGif("gif/" + name + ".gif");
    ASSERT_TRUE(dump.ok);
    EXPECT_EQ(dump.images.size(), kKeptFrames);
    EXPECT_EQ(testing::ReadFile(kGif), oldGif);
    // The trash may not exist at all, and is_empty throws on a missing path, so exists has to come
    // first.
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/Trash/files")) &&
                 !std::filesystem::is_empty(dir.file("data/Trash/files")));
    EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(TileTrimTest, AFailedSaveIsReportedAndTheTileTakesUpItsOwnConversionAgain) {
    ASSERT_TRUE(clipWritten(kWork, testing::screenFrames(6, 60, 40), 60, 40, 100));
    open();
    CMovieThumbnail* t = tile(0);
    ASSERT_TRUE(t->isWaiting());
    // Everything dropped: nothing to keep.
    library->SaveTrim(kWork, {0, 600, {{0, 600}}}, TrimTarget::SameWork);
    EXPECT_TRUE(t->isTrimming());
    // The trim takes the tile out of the waiting state, so its clip is not converted while the
    // save reads it.
    EXPECT_FALSE(t->isWaiting());
    ASSERT_TRUE(stepUntil([&] { return !desktop.errors.empty() && settled(t); }));
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(desktop.errors[0].rfind("剪辑失败：", 0), 0u) << desktop.errors[0];
    EXPECT_FALSE(t->hasFailed());
    // All 6 frames of the recording are there: the refused trim left the clip whole for the tile's
    // own conversion.
    EXPECT_EQ(testing::readGif(kGif).images.size(), 6u);
    EXPECT_FALSE(std::filesystem::exists(kClip));
}

// Closing the page (the program's quit) gives up a save still gathering its frames and waits for
// the frame at hand only: the work is whole either way, the trimmed clip or the old GIF.
TEST_F(TileTrimTest, APageClosedWhileATrimIsSavedLeavesTheWorkWholeForTheNextStart) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(30, 60, 40), 60, 40, 100));
    const std::string gifBytes = testing::ReadFile(kGif);
    open();
    library->SaveTrim(kWork, kRequest, TrimTarget::SameWork);
    library->StopConversionsAndDestroyTiles(); // waits for the save's thread
    library.reset();
    testing::WindowHarness::processEvents(); // the thread's word to the page finds nobody
    if (std::filesystem::exists(kGif)) {
        EXPECT_EQ(testing::ReadFile(kGif), gifBytes); // given up: the work as it was
        EXPECT_EQ(filesIn("movies"), std::vector<std::string>{});
    } else {
        ClipFile clip;
        ASSERT_TRUE(LoadClip(kClip, clip));
        EXPECT_EQ(clip.frames.size(), kKeptFrames);
    }
    EXPECT_TRUE(desktop.errors.empty());
}

// A hostile GIF: twenty thousand frames of one pixel on a full-HD screen, each costing a whole
// screen to compose. Its save into the work can be given up, and closing the page gives it up
// rather than waiting the minutes it would take.
TEST_F(TileTrimTest, TheSaveOfAHostileGifCanBeCancelledAndClosingThePageGivesItUp) {
    testing::WriteFile(kGif, testing::HostileGif(20000, 1920, 1080));
    const std::string gifBytes = testing::ReadFile(kGif);
    const TrimRequest everything{0, kWorkEndMs, {}};
    open();
    ASSERT_NE(tile(0), nullptr);

    EXPECT_FALSE(library->CancelTrimSave(kWork)); // none runs yet
    library->SaveTrim(kWork, everything, TrimTarget::SameWork);
    EXPECT_TRUE(library->CancelTrimSave(kWork));
    ASSERT_TRUE(stepUntil([&] { return library->trimsBeingSaved() == 0; }));
    EXPECT_TRUE(desktop.errors.empty()); // the user asked for it
    EXPECT_FALSE(tile(0)->isTrimming());
    EXPECT_EQ(testing::ReadFile(kGif), gifBytes);

    library->SaveTrim(kWork, everything, TrimTarget::SameWork);
    library->StopConversionsAndDestroyTiles();
    library.reset();
    testing::WindowHarness::processEvents();
    EXPECT_EQ(testing::ReadFile(kGif), gifBytes);
    EXPECT_EQ(filesIn("movies"), std::vector<std::string>{});
    EXPECT_TRUE(desktop.errors.empty());
}

} // namespace
} // namespace vp
