// A work exported from its tile's menu through the export window and the save dialog, on the
// queue's worker after the conversions, with a double in place of the encoders; and a work
// dragged out of its tile.
#include "tests/library/LibraryFixture.h"

#include "gifmaking/ExportTexts.h"
#include "library/ui/CExportDlg.h"
#include "platform/qt/Translations.h"
#include "toolkit/ui/CSelectButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <mutex>

namespace vp {
namespace {

using testing::LibraryTest;

constexpr char kWork[] = "2014.01.14.11.06.50";
constexpr char kConverting[] = "2014.01.14.11.07.00";

// Stands in for the encoders: writes a small file at the job's output and says it made a
// 1280 x 720 picture of 0.9 MB; holding, it reports half way and waits to be cancelled.
class FakeExport {
public:
    Exporter exporter() {
        return [this](const ExportJob& job) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                jobs.push_back(job);
                otherClipGone.push_back(
                    !std::filesystem::exists(std::string("movies/") + kConverting + ".clip"));
            }
            ExportOutcome outcome;
            job.onProgress(50);
            if (hold) {
                job.cancel->wait(0);
                outcome.cancelled = true;
                return outcome;
            }
            if (!error.empty()) {
                outcome.error = error;
                return outcome;
            }
            testing::WriteFile(job.outputPath, "made");
            outcome.fileBytes = 943718;
            outcome.width = 1280;
            outcome.height = 720;
            return outcome;
        };
    }
    size_t jobCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return jobs.size();
    }
    std::vector<ExportJob> jobs;
    std::vector<bool> otherClipGone;
    std::atomic<bool> hold{false};
    std::string error;

private:
    std::mutex m_mutex;
};

class TileExportTest : public LibraryTest {
protected:
    void openWithFake() {
        open();
        library->conversions().setExporter(fake.exporter());
    }
    void chooseFromMenu(CMovieThumbnail* t, int command) {
        desktop.menuAnswer = command;
        harness.click(t, QPoint(100, 50), Qt::RightButton);
        testing::WindowHarness::processEvents();
    }
    // Clicks the middle of a control of the export window. The press gives the command, and the
    // window may be gone by the release (导出 ends it).
    void clickControl(CExportDlg* window, int id) {
        const Rect r = window->controlRect(id);
        const QPoint middle(r.left + r.width() / 2, r.top + r.height() / 2);
        QPointer<CExportDlg> alive(window);
        harness.press(window, middle);
        if (alive)
            harness.release(window, middle);
        else // over the page: the pointer's button goes up
            harness.release(library.get(), QPoint(5, 5));
    }
    FakeExport fake;
};

TEST_F(TileExportTest, TheWindowChoosesTheSaveDialogNamesAndTheExportRunsAfterTheConversions) {
    SetTargetMegabytes(settings, 10);
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    ASSERT_TRUE(clipWritten(kConverting, testing::screenFrames(60, 320, 240), 320, 240));
    openWithFake();
    CMovieThumbnail* t = library->tiles().back(); // the finished work; the newer one converts
    ASSERT_EQ(t->workName(), kWork);
    ASSERT_TRUE(stepUntil([&] { return library->CountConverting() == 1; }));

    chooseFromMenu(t, CMovieThumbnail::kCmdExport);
    CExportDlg* window = t->exportWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->text(), std::string("导出为 - ") + kWork);
    // The work's target and MP4 to begin with, each shown selected.
    EXPECT_EQ(window->choice().format, ExportFormat::Mp4);
    EXPECT_EQ(window->choice().megabytes, 10);
    EXPECT_TRUE(window->button(CExportDlg::kFormatFirst)->selected());
    EXPECT_TRUE(window->button(CExportDlg::kSizeFirst + 3)->selected()); // 10M
    EXPECT_EQ(window->controlText(CExportDlg::kSizeEdit), "10");
    chooseFromMenu(t, CMovieThumbnail::kCmdExport); // the open window is raised, not doubled
    EXPECT_EQ(t->exportWindow(), window);

    clickControl(window, CExportDlg::kFormatFirst + 1); // WebM
    clickControl(window, CExportDlg::kSizeFirst + 1);   // 2M
    EXPECT_EQ(window->choice().format, ExportFormat::WebM);
    EXPECT_EQ(window->choice().megabytes, 2);
    EXPECT_EQ(window->controlText(CExportDlg::kSizeEdit), "2");
    EXPECT_FALSE(window->button(CExportDlg::kFormatFirst)->selected());

    desktop.saveAnswer = dir.file("out"); // typed without an ending
    clickControl(window, CExportDlg::kExportButton);
    ASSERT_EQ(desktop.proposedPaths.size(), 1u);
    EXPECT_TRUE(desktop.proposedPaths[0].ends_with(std::string("/") + kWork + ".webm"));
    EXPECT_EQ(desktop.offeredFilters, "WebM 文件 (*.webm);;所有文件 (*.*)");
    testing::WindowHarness::processEvents();
    EXPECT_EQ(t->exportWindow(), nullptr) << "the window goes once it has chosen";

    // It waits for the conversion, also one that would start later, then runs once.
    EXPECT_TRUE(t->isExporting());
    EXPECT_EQ(t->statusText(), "等待导出 WebM");
    EXPECT_TRUE(t->statusShown());
    ASSERT_TRUE(stepUntil([&] { return !t->isExporting(); }));
    ASSERT_EQ(fake.jobCount(), 1u);
    EXPECT_TRUE(fake.otherClipGone[0]) << "the export ran before the conversion was done";
    const ExportJob& job = fake.jobs[0];
    EXPECT_EQ(job.format, ExportFormat::WebM);
    EXPECT_EQ(job.limitBytes, uint64_t{2} << 20);
    EXPECT_EQ(job.outputPath, dir.file("out.webm"));
    EXPECT_EQ(job.gifPath, dir.file("gif/") + kWork + ".gif");
    EXPECT_EQ(job.clipPath, dir.file("movies/") + kWork + ".clip");
    EXPECT_EQ(testing::ReadFile(dir.file("out.webm")), "made");

    // What it made stays on the line, also after the pointer's length and size line.
    EXPECT_EQ(t->statusText(), "已导出 WebM：0.9M，1280×720");
    EXPECT_TRUE(t->statusShown());
    harness.move(t, QPoint(100, 50));
    EXPECT_NE(t->statusText(), "已导出 WebM：0.9M，1280×720");
    harness.leave();
    harness.advance(100);
    EXPECT_EQ(t->statusText(), "已导出 WebM：0.9M，1280×720");
    EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(TileExportTest, AnExportIsCancelledFromTheMenuOrTheStatusLinesCross) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    openWithFake();
    fake.hold = true;
    CMovieThumbnail* t = tile(0);
    desktop.saveAnswer = dir.file("out.mp4");
    for (const bool fromMenu : {true, false}) {
        SCOPED_TRACE(fromMenu);
        chooseFromMenu(t, CMovieThumbnail::kCmdExport);
        ASSERT_NE(t->exportWindow(), nullptr);
        clickControl(t->exportWindow(), CExportDlg::kExportButton);
        ASSERT_TRUE(stepUntil([&] { return t->statusText() == "正在导出 MP4"; }));
        EXPECT_TRUE(t->statusShown());
        if (fromMenu) {
            chooseFromMenu(t, CMovieThumbnail::kCmdCancelExport);
            EXPECT_EQ(desktop.menus.back().at(4).text, "取消导出");
        } else {
            harness.click(t, QPoint(188, 110)); // the cross at the status line's end
        }
        EXPECT_FALSE(t->isExporting());
        EXPECT_EQ(t->statusText(), "已取消导出");
        ASSERT_TRUE(stepUntil([&] { return library->conversions().isIdle(); }));
        chooseFromMenu(t, 0);
        EXPECT_EQ(desktop.menus.back().at(4).text, "导出为…") << "offered again";
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.mp4")));
    EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(TileExportTest, WhatCannotBeExportedIsToldAndNothingIsReplaced) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    openWithFake();
    CMovieThumbnail* t = tile(0);

    // A size the window refuses keeps it open and says why.
    chooseFromMenu(t, CMovieThumbnail::kCmdExport);
    CExportDlg* window = t->exportWindow();
    ASSERT_NE(window, nullptr);
    for (const char* typed : {"0", "101", "2.5", "", "abc"}) {
        SCOPED_TRACE(typed);
        auto* edit = qobject_cast<QLineEdit*>(window->control(CExportDlg::kSizeEdit));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, typed);
        clickControl(window, CExportDlg::kExportButton);
        EXPECT_TRUE(window->isVisible());
        EXPECT_NE(window->hintText().find("1 到 100"), std::string::npos);
    }
    auto* edit = qobject_cast<QLineEdit*>(window->control(CExportDlg::kSizeEdit));
    edit->clear();
    QTest::keyClicks(edit, "25");
    EXPECT_TRUE(window->button(CExportDlg::kSizeFirst + 4)->selected()); // typed 25 is 25M
    EXPECT_EQ(window->hintText().find("1 到 100"), std::string::npos);

    // A name typed without an ending over a file of the completed name: kept, and the user told.
    testing::WriteFile(dir.file("mine.mp4"), "kept");
    desktop.saveAnswer = dir.file("mine");
    clickControl(window, CExportDlg::kExportButton);
    EXPECT_EQ(testing::ReadFile(dir.file("mine.mp4")), "kept");
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_NE(desktop.errors[0].find(dir.file("mine.mp4")), std::string::npos);
    EXPECT_FALSE(t->isExporting());

    // The encoder's own error reaches the user, and the line says the export failed.
    fake.error = "无法写入文件";
    chooseFromMenu(t, CMovieThumbnail::kCmdExport);
    desktop.saveAnswer = dir.file("failed.mp4");
    clickControl(t->exportWindow(), CExportDlg::kExportButton);
    ASSERT_TRUE(stepUntil([&] { return !t->isExporting(); }));
    ASSERT_EQ(desktop.errors.size(), 2u);
    EXPECT_EQ(desktop.errors[1], "无法写入文件");
    EXPECT_EQ(t->statusText(), "导出 MP4 失败");

    // While a trim is saved into the work, its frames are being replaced: no window opens, and
    // one open goes.
    chooseFromMenu(t, CMovieThumbnail::kCmdExport);
    QPointer<CExportDlg> open = t->exportWindow();
    t->BeginTrim();
    testing::WindowHarness::processEvents();
    EXPECT_TRUE(open.isNull());
    chooseFromMenu(t, CMovieThumbnail::kCmdExport);
    EXPECT_EQ(t->exportWindow(), nullptr);
    ASSERT_EQ(desktop.errors.size(), 3u);
    EXPECT_NE(desktop.errors[2].find("正在剪辑"), std::string::npos);
    t->EndTrim();

    // A work whose GIF has gone (and has no clip) has nothing to export: no window opens.
    std::filesystem::remove(std::string("gif/") + kWork + ".gif");
    chooseFromMenu(t, CMovieThumbnail::kCmdExport);
    EXPECT_EQ(t->exportWindow(), nullptr);
    ASSERT_EQ(desktop.errors.size(), 4u);
    EXPECT_NE(desktop.errors[3].find("无法导出"), std::string::npos);
}

// In English the window, the status line and the engine's sentence, filled with its values, are
// the translations; under Chinese the same run shows the sources.
TEST_F(TileExportTest, AFailedExportIsToldInTheProgramsLanguage) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    struct ChineseAfterwards {
        ~ChineseAfterwards() { InstallTranslations(Language::Chinese); }
    } restore;
    const struct {
        Language language;
        std::string title, line, told;
    } cases[] = {
        {Language::English, std::string("Export as - ") + kWork, "MP4 export failed",
         "Could not write /x/a.mp4: disk full"},
        {Language::Chinese, std::string("导出为 - ") + kWork, "导出 MP4 失败",
         "无法写入 /x/a.mp4：disk full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        InstallTranslations(c.language);
        openWithFake();
        CMovieThumbnail* t = tile(0);
        fake.error = ExportText(ExportTextId::WriteFailed, "/x/a.mp4", "disk full");
        chooseFromMenu(t, CMovieThumbnail::kCmdExport);
        ASSERT_NE(t->exportWindow(), nullptr);
        EXPECT_EQ(t->exportWindow()->text(), c.title);
        desktop.saveAnswer = dir.file("a.mp4");
        clickControl(t->exportWindow(), CExportDlg::kExportButton);
        ASSERT_TRUE(stepUntil([&] { return !t->isExporting(); }));
        EXPECT_EQ(t->statusText(), c.line);
        ASSERT_FALSE(desktop.errors.empty());
        EXPECT_EQ(desktop.errors.back(), c.told);
        library.reset();
        testing::WindowHarness::processEvents();
    }
}

TEST_F(TileExportTest, ADraggedTileCarriesItsGifAsAFileAndAClickStillShares) {
    ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(2, 40, 30), 40, 30));
    addThumbnail(kWork, 60, 40, 0xFF4080C0);
    openWithFake();
    CMovieThumbnail* t = tile(0);
    const int distance = QApplication::startDragDistance();

    // A press that moves less than the drag distance is a click: it shares.
    harness.press(t, QPoint(100, 50));
    harness.move(t, QPoint(100 + distance / 2, 50));
    harness.release(t, QPoint(100 + distance / 2, 50));
    EXPECT_TRUE(desktop.drags.empty());
    EXPECT_EQ(sharer.shared.size(), 1u);

    harness.press(t, QPoint(100, 50));
    harness.move(t, QPoint(100 + distance + 20, 50));
    harness.release(t, QPoint(100 + distance + 20, 50));
    ASSERT_EQ(desktop.drags.size(), 1u);
    EXPECT_EQ(sharer.shared.size(), 1u) << "a drag is no click";
    const testing::FakeDesktop::Drag& drag = desktop.drags[0];
    const QUrl gif = QUrl::fromLocalFile(QString::fromStdString(dir.file("gif/") + kWork + ".gif"));
    EXPECT_EQ(drag.urls, QList<QUrl>{gif});
    EXPECT_TRUE(drag.urls[0].isLocalFile());
    EXPECT_EQ(drag.copiedFiles, "copy\n" + gif.toEncoded());
    EXPECT_FALSE(drag.formats.contains("application/x-kde-cutselection"));
    EXPECT_EQ(drag.picture, QSize(144, 96)) << "the work's picture, fitted to a tile's";

    // A work without its GIF (not converted yet, or gone) has no file to give.
    std::filesystem::remove(std::string("gif/") + kWork + ".gif");
    harness.press(t, QPoint(100, 50));
    harness.move(t, QPoint(100 + distance + 20, 50));
    harness.release(t, QPoint(100 + distance + 20, 50));
    EXPECT_EQ(desktop.drags.size(), 1u);
}

} // namespace
} // namespace vp
