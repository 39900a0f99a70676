/*
 * Drives the works page as the program and a user would: works are written to disk, the page is
 * opened on them or handed new recordings, and the tests then look at its tiles, its files and the
 * desktop double. Conversions run on real threads but move on with the manual clock, so these
 * tests wait with stepUntil for a state and do not count steps. Tile pointers are taken after the
 * works are added, because a new recording goes on top and shifts the indexes. A pointer to a
 * deleted tile is not used again.
 */
#include "tests/library/LibraryFixture.h"

#include "toolkit/ui/CDlgView.h"

#include <QImage>
#include <QLabel>
#include <QScrollBar>

namespace vp {
namespace {

using testing::LibraryTest;

TEST_F(LibraryTest, WorksAreListedNewestFirstAndANewRecordingGoesOnTop) {
    ASSERT_TRUE(gifWritten("2014.01.14.11.06.50", testing::screenFrames(2, 40, 30), 40, 30));
    ASSERT_TRUE(gifWritten("2014.02.01.09.00.00", testing::screenFrames(2, 40, 30), 40, 30));
    open();
    EXPECT_EQ(names(), (std::vector<std::string>{"2014.02.01.09.00.00", "2014.01.14.11.06.50"}));
    // Tile i lies at 2 + 124 * i: a cell is the tile's 120 pixels and 4 more, which gives 2, 126
    // and later 250.
    EXPECT_EQ(tile(0)->y(), 2);
    EXPECT_EQ(tile(1)->y(), 126);
    EXPECT_FALSE(tile(0)->statusShown()); // finished works show only their picture
    EXPECT_EQ(library->firstWorkHint(), nullptr);

    // The toolbar hands over a finished recording, its thumbnail already in the database.
    ASSERT_TRUE(clipWritten("2014.03.01.08.00.00", testing::screenFrames(3, 40, 30), 40, 30));
    addThumbnail("2014.03.01.08.00.00", 40, 30, 0xFF20C040);
    library->view()->verticalScrollBar()->setValue(50);
    // Goes through the interface a recorder is given, so the test depends on the page being usable
    // as a NewWorkSink.
    static_cast<NewWorkSink&>(*library).AddRecordedWork("movies/2014.03.01.08.00.00.clip");

    EXPECT_EQ(names(), (std::vector<std::string>{"2014.03.01.08.00.00", "2014.02.01.09.00.00",
                                                 "2014.01.14.11.06.50"}));
    EXPECT_EQ(tile(0)->y(), 2);
    EXPECT_EQ(tile(1)->y(), 126);
    EXPECT_EQ(tile(2)->y(), 250);
    // Three cells need 372 pixels and the view has 360, so the page can scroll now; it must stand
    // at the top, where the new work is.
    EXPECT_EQ(library->view()->verticalScrollBar()->value(), 0);
    ASSERT_FALSE(tile(0)->picture().isNull()); // its thumbnail
    // The mask drops the alpha byte, since only the colour is compared.
    EXPECT_EQ(tile(0)->picture().pixel(5, 5) & 0xFFFFFF, 0x20C040u);
    // No clock step has been taken since the recording was added, so its conversion cannot have
    // been seen to start.
    EXPECT_TRUE(tile(0)->isWaiting());
    EXPECT_TRUE(tile(0)->statusShown());
    EXPECT_EQ(tile(0)->statusText(), "等待优化");
}

TEST_F(LibraryTest, ACopyOfAWorkIsAWorkOfItsOwn) {
    ASSERT_TRUE(gifWritten("2014.01.14.11.06.50", testing::screenFrames(2, 40, 30), 40, 30));
    const std::string original = "gif/2014.01.14.11.06.50.gif";
    const std::string copy = "gif/Copy of 2014.01.14.11.06.50.gif";
    // The copy has the same bytes as the original, so only the name can tell the two works apart
    // in the steps below.
    std::filesystem::copy_file(original, copy);
    open();
    ASSERT_EQ(names(),
              (std::vector<std::string>{"Copy of 2014.01.14.11.06.50", "2014.01.14.11.06.50"}));
    CMovieThumbnail* copied = tile(0);
    EXPECT_TRUE(library->shareWork(copied->workName()));
    EXPECT_TRUE(library->showWorkInFolder(copied->workName()));
    EXPECT_EQ(sharer.shared, std::vector<std::string>{copy});
    // The sharer receives the path relative to the start-up directory, while the desktop receives
    // an absolute one.
    EXPECT_EQ(desktop.shownInFolder, std::vector<std::string>{dir.file(copy)});

    EXPECT_TRUE(library->DeleteWork(copied));
    // Only the copy's own file may go; a deletion that matched part of the name would take the
    // original too.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::exists(original));
    EXPECT_EQ(names(), std::vector<std::string>{"2014.01.14.11.06.50"});
    // A notice of the deleted work finds nothing to share or show.
    EXPECT_FALSE(library->shareWork("Copy of 2014.01.14.11.06.50"));
    EXPECT_FALSE(library->showWorkInFolder("Copy of 2014.01.14.11.06.50"));
    EXPECT_EQ(sharer.shared.size(), 1u);
}

TEST_F(LibraryTest, TilesLieInCellsOfTheScrollingView) {
    for (const char* name : {"2014.01.01.00.00.01", "2014.01.01.00.00.02", "2014.01.01.00.00.03"})
        ASSERT_TRUE(gifWritten(name, testing::screenFrames(1, 20, 20), 20, 20));
    open(300);
    CDlgView* view = library->view();
    // The view is 40 pixels lower than the page: 300 gives 260 here, and the default 400 gives
    // 360.
    EXPECT_EQ(view->width(), 208);
    EXPECT_EQ(view->height(), 260);
    // With 372 pixels of content in a view of 260, there are 112 more than fit, so the wheel below
    // has room to scroll.
    EXPECT_EQ(view->content()->height(), 372); // the scroll range: three cells of 124
    QWidget* viewport = view->viewport();
    auto placeInView = [&](size_t i) { return tile(i)->mapTo(viewport, QPoint(0, 0)); };
    EXPECT_EQ(placeInView(0), QPoint(2, 2));
    EXPECT_EQ(placeInView(1), QPoint(2, 126));
    EXPECT_EQ(placeInView(2), QPoint(2, 250));
    EXPECT_EQ(tile(2)->size(), QSize(200, 120));

    // The wheel over a tile scrolls the view; the tiles move up by the scroll position.
    harness.wheel(tile(0), QPoint(100, 60), -120);
    // How far one notch scrolls is left open; the test only asks that it moves and that the tiles
    // move by the same amount.
    const int scrolled = view->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(placeInView(2), QPoint(2, 250 - scrolled));
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_LE(view->verticalScrollBar()->width(), 8); // a thin dark bar leaves the tiles whole
    // A tile starts at x = 2 and is 200 wide, so 202 pixels must stay free beside the bar for its
    // right edge to be seen.
    EXPECT_GE(viewport->width(), 202);
}

// True when some pixel of the rectangle is not the page's dark background (text was painted).
bool paintedIn(QWidget* widget, const QRect& area) {
    // Grabbing renders the widget together with its children, so a label lying on the viewport is
    // found too. One differing pixel is enough to answer true.
    const QImage image = widget->grab(area).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != kDarkBackground)
                return true;
    return false;
}

TEST_F(LibraryTest, AnEmptyLibrarySaysHowToMakeTheFirstWorkUntilOneExists) {
    // The page is built by hand because open() would call create() before the hotkey text could be
    // set.
    library = std::make_unique<CMovieLibraryDlg>(nullptr, settings, &sharer, &thumbnails);
    library->setHotkeyText("CTRL+F9"); // before create, as the recorder sets it up
    library->create();
    ASSERT_TRUE(testing::WindowHarness::showAndExpose(library.get()));
    QWidget* viewport = library->view()->viewport();
    const QRect firstCell(2, 2, CMovieThumbnail::kWidth, CMovieThumbnail::kHeight);
    const QLabel* hint = library->firstWorkHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text().toStdString(), "按 CTRL+F9 录制第一个动图");
    EXPECT_TRUE(hint->isVisible());
    // The hint is a child at some depth, so its corner is mapped to the viewport before it is
    // compared with the place of the first tile.
    EXPECT_EQ(QRect(hint->mapTo(viewport, QPoint(0, 0)), hint->size()), firstCell);
    EXPECT_TRUE(paintedIn(viewport, firstCell));

    library->setHotkeyText(""); // no hotkey in force: no key to name
    EXPECT_EQ(library->firstWorkHint()->text().toStdString(), "录制第一个动图");

    ASSERT_TRUE(clipWritten("2014.03.01.08.00.00", testing::screenFrames(3, 40, 30), 40, 30));
    static_cast<NewWorkSink&>(*library).AddRecordedWork("movies/2014.03.01.08.00.00.clip");
    // The page stops reporting the hint, but the label itself is only hidden: the old pointer is
    // still used in the next check and is the one that returns at the end.
    EXPECT_EQ(library->firstWorkHint(), nullptr);
    EXPECT_FALSE(hint->isVisible());

    ASSERT_TRUE(library->DeleteWork(tile(0)));
    EXPECT_EQ(library->firstWorkHint(), hint); // the last work gone: the hint is back
}

TEST_F(LibraryTest, TheForumButtonOpensTheProfilesPageAndHidesWithoutOne) {
    open(300);
    // The profile is still as it was constructed, with no title or address filled in.
    EXPECT_FALSE(library->forumButton().isVisible());
    // The profile is changed while no page exists, and the new page is then built from the filled
    // one.
    library.reset();

    profile.tiebaTitle = "Vorplex动图贴吧";
    profile.tiebaUrl = "https://tieba.example.invalid/f?kw=vorplex";
    open(300);
    CNanoWnd& forum = library->forumButton();
    ASSERT_TRUE(forum.isVisible());
    // The button sits on the bottom edge of the page: 300 - 30 = 270.
    EXPECT_EQ(forum.geometry(), QRect(10, 270, 30, 30));
    EXPECT_EQ(forum.bar.tooltip, "Vorplex动图贴吧");
    EXPECT_EQ(forum.bar.text(), "吧");
    // The middle of the 30 by 30 button.
    harness.click(&forum.bar, QPoint(15, 15));
    EXPECT_EQ(desktop.openedUrls, std::vector<std::string>{profile.tiebaUrl});
}

TEST_F(LibraryTest, TwoRecordingsConvertOneAfterTheOther) {
    open();
    for (const char* name : {"2014.01.01.00.00.01", "2014.01.01.00.00.02"}) {
        ASSERT_TRUE(clipWritten(name, testing::screenFrames(6, 160, 120), 160, 120));
        library->AddRecordedWork(std::string("movies/") + name + ".clip");
    }
    // Each added recording goes on top, so after two of them the first lies at index 1. The
    // pointers are kept because both tiles live to the end of the test.
    CMovieThumbnail* older = tile(1);
    CMovieThumbnail* newer = tile(0);
    std::vector<std::string> order; // who converted, in the order the steps saw it
    int most = 0;
    ASSERT_TRUE(stepUntil([&] { return !older->hasClip() && !newer->hasClip(); },
                          [&] {
                              // Sampled after every step, so the highest count seen stays in
                              // `most`. A name is added to `order` only when it differs from the
                              // last, so a work that was interrupted and resumed would appear
                              // twice and make the list longer than two.
                              most = std::max(most, library->CountConverting());
                              for (CMovieThumbnail* t : {older, newer})
                                  if (t->isConverting() &&
                                      (order.empty() || order.back() != t->workName()))
                                      order.push_back(t->workName());
                          }));
    EXPECT_EQ(most, 1);
    ASSERT_EQ(order.size(), 2u); // one run each, the first finished before the second began
    EXPECT_NE(order[0], order[1]);
    EXPECT_EQ(order[0], "2014.01.01.00.00.01"); // in the order they were queued
    EXPECT_EQ(filesIn("gif"),
              (std::vector<std::string>{"2014.01.01.00.00.01.gif", "2014.01.01.00.00.02.gif"}));
    EXPECT_EQ(filesIn("movies"), std::vector<std::string>{}); // both clips are gone
    // All six recorded frames reach the GIF; the conversion has not dropped any to save space.
    EXPECT_EQ(testing::readGif("gif/2014.01.01.00.00.01.gif").images.size(), 6u);
    EXPECT_FALSE(older->statusShown());
}

TEST_F(LibraryTest, AWorkDeletedWhileConvertingHandsItsTurnToTheNextOne) {
    open();
    // Sixty larger frames keep the first conversion busy long enough to be deleted in the middle,
    // while the three small ones behind it finish quickly.
    ASSERT_TRUE(clipWritten("2014.01.01.00.00.01", testing::screenFrames(60, 320, 240), 320, 240));
    ASSERT_TRUE(clipWritten("2014.01.01.00.00.02", testing::screenFrames(3, 40, 30), 40, 30));
    library->AddRecordedWork("movies/2014.01.01.00.00.01.clip");
    library->AddRecordedWork("movies/2014.01.01.00.00.02.clip");
    CMovieThumbnail* first = tile(1);
    CMovieThumbnail* next = tile(0);
    // Waits until the work is really converting; deleting it earlier would test only the removal
    // of a waiting work.
    ASSERT_TRUE(stepUntil([&] { return first->isConverting(); }));
    EXPECT_TRUE(next->isWaiting());
    // The tile is deleted with its conversion under way, so `first` must not be used after this
    // line.
    ASSERT_TRUE(library->DeleteWork(first));
    ASSERT_TRUE(stepUntil([&] { return !next->hasClip(); }));
    // The deleted work leaves no GIF behind, not even a partial one.
    EXPECT_EQ(filesIn("gif"), std::vector<std::string>{"2014.01.01.00.00.02.gif"});
}

TEST_F(LibraryTest, AClipWithoutACompleteFrameStaysAndTheNextWorkStillConverts) {
    ASSERT_TRUE(clipWritten("2014.01.01.00.00.01", testing::screenFrames(1, 80, 60), 80, 60));
    // Killed while it wrote its first frame.
    std::filesystem::resize_file("movies/2014.01.01.00.00.01.clip",
                                 std::filesystem::file_size("movies/2014.01.01.00.00.01.clip") -
                                     100);
    ASSERT_TRUE(clipWritten("2014.01.01.00.00.02", testing::screenFrames(3, 40, 30), 40, 30));
    open();
    CMovieThumbnail* broken = tile(1);
    CMovieThumbnail* good = tile(0);
    // Only the good work is waited for. It finishes only if the broken one before it gives up its
    // turn, so a blocked queue would show as a timeout here.
    ASSERT_TRUE(stepUntil([&] { return !good->hasClip(); }));
    EXPECT_TRUE(broken->hasFailed()); // it had its turn, and passed it on
    EXPECT_EQ(broken->statusText(), "录像文件已损坏");
    EXPECT_FALSE(broken->isWaiting());
    EXPECT_FALSE(broken->isConverting());
    // The failed recording keeps its clip, so a failure does not cost the user the file.
    EXPECT_TRUE(std::filesystem::exists("movies/2014.01.01.00.00.01.clip"));
    EXPECT_EQ(filesIn("gif"), std::vector<std::string>{"2014.01.01.00.00.02.gif"});
}

TEST_F(LibraryTest, AnOrphanClipFromAKilledRecordingBecomesAWorkAndConverts) {
    ASSERT_TRUE(gifWritten("2014.01.01.00.00.01", testing::screenFrames(2, 40, 30), 40, 30));
    ASSERT_TRUE(clipWritten("2014.01.02.00.00.00", testing::screenFrames(5, 80, 60), 80, 60));
    // The recording was killed while it wrote its fifth frame.
    std::filesystem::resize_file("movies/2014.01.02.00.00.00.clip",
                                 std::filesystem::file_size("movies/2014.01.02.00.00.00.clip") -
                                     100);
    open();
    // Both folders supply works: the older one is known by its GIF and the newer one only by its
    // clip, and they are sorted together.
    EXPECT_EQ(names(), (std::vector<std::string>{"2014.01.02.00.00.00", "2014.01.01.00.00.01"}));
    CMovieThumbnail* orphan = tile(0);
    EXPECT_TRUE(orphan->isWaiting());
    ASSERT_TRUE(stepUntil([&] { return !orphan->hasClip(); }));
    // The clip is removed although its end was damaged, because the complete frames before it were
    // enough for a GIF.
    EXPECT_FALSE(std::filesystem::exists("movies/2014.01.02.00.00.00.clip"));
    const testing::GifDump gif = testing::readGif("gif/2014.01.02.00.00.00.gif");
    ASSERT_TRUE(gif.ok);
    // Five frames were written and the cut reaches only into the last, which leaves 5 - 1 = 4.
    EXPECT_EQ(gif.images.size(), 4u); // the frames it has
    EXPECT_EQ(gif.width, 80);
}

TEST_F(LibraryTest, ADamagedThumbnailDatabaseStartsTheLibraryWithTheGoodRecords) {
    for (const char* name : {"2014.01.01.00.00.01", "2014.01.01.00.00.02"})
        ASSERT_TRUE(gifWritten(name, testing::screenFrames(1, 20, 20), 20, 20));
    addThumbnail("2014.01.01.00.00.01", 20, 20, 0xFF0000FF);
    // The file ends here after the first record, so offsets counted from this size fall into the
    // second one, which belongs to a name without a GIF.
    const auto goodEnd = std::filesystem::file_size(kThumbnailDbPath);
    addThumbnail("2014.01.01.00.00.09", 20, 20, 0xFF00FF00);
    addThumbnail("2014.01.01.00.00.02", 20, 20, 0xFFFF0000);
    std::string bytes = testing::ReadFile(kThumbnailDbPath);
    // Four bytes replace four, so the third record stays where it was. The length is given because
    // the text contains zero bytes, at which a plain literal would end.
    for (size_t at : {goodEnd + 36, goodEnd + 40}) // 1048576 x 1048576
        bytes.replace(at, 4, std::string("\0\0\x10\0", 4));
    testing::WriteFile(kThumbnailDbPath, bytes);

    // Adding the thumbnails also filled the index in memory; it is emptied so that what the page
    // shows can only come from the damaged file.
    thumbnails = {};
    LoadThumbnails(thumbnails);
    open();
    ASSERT_EQ(library->tiles().size(), 2u);
    // The top tile's record lies after the damaged one, so its red shows that reading went on past
    // the damage; the blue below comes from the record before it.
    EXPECT_EQ(tile(0)->picture().pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(tile(1)->picture().pixel(3, 3) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(LibraryTest, OpeningDrawsTheThumbnailsInViewAtOnceAndTheOthersAfterwards) {
    // Ten works, newest first on the page; in a view 360 pixels high the first three show.
    const int works = 10;
    // Starting at 10 gives all the names two final digits, 10 to 19, so their order as text is
    // also their order by number.
    auto nameOf = [](int i) { return "2014.01.01.00.00." + std::to_string(10 + i); };
    // Reds on the levels of 15-bit colour, which thumbnails keep exactly.
    auto colourOf = [](int i) { return 0xFF000000u | uint32_t((i + 1) << 3 | (i + 1) >> 2) << 16; };
    for (int i = 0; i < works; ++i) {
        ASSERT_TRUE(gifWritten(nameOf(i), testing::screenFrames(1, 20, 20), 20, 20));
        addThumbnail(nameOf(i), 20, 20, colourOf(i));
    }
    thumbnails = {};
    LoadThumbnailRecords(thumbnails); // as the program reads them: nothing decoded yet
    EXPECT_TRUE(thumbnails.entries.empty());

    // open() is not used because it also shows the page; here the tiles are inspected straight
    // after create(), before the later drawing can run.
    library = std::make_unique<CMovieLibraryDlg>(nullptr, settings, &sharer, &thumbnails, &profile);
    library->setPageSize(CMovieLibraryDlg::kPageWidth, 400);
    library->create();
    ASSERT_EQ(library->tiles().size(), size_t(works));
    for (int i = 0; i < works; ++i)
        EXPECT_EQ(tile(size_t(i))->picture().isNull(), i >= 3) << i;
    EXPECT_EQ(library->thumbnailsToDraw(), size_t(works - 3));
    // Only the three drawn records were decoded; the other seven are still counted as waiting.
    EXPECT_EQ(thumbnails.entries.size(), 3u);

    ASSERT_TRUE(testing::WindowHarness::showAndExpose(library.get()));
    ASSERT_TRUE(stepUntil([&] { return library->thumbnailsToDraw() == 0; }));
    for (int i = 0; i < works; ++i) {
        ASSERT_FALSE(tile(size_t(i))->picture().isNull()) << i;
        // The newest work is on top, so the order is reversed: tile 0 shows work 9 and tile 9
        // shows work 0.
        EXPECT_EQ(tile(size_t(i))->picture().pixel(3, 3), colourOf(works - 1 - i)) << i;
    }
}

TEST_F(LibraryTest, ClosingStopsConversionsAndKeepsTheClipsForTheNextStart) {
    open();
    // Forty frames of this size give the conversion enough to do that it is still running when the
    // page is told to stop.
    ASSERT_TRUE(clipWritten("2014.01.01.00.00.01", testing::screenFrames(40, 320, 240), 320, 240));
    library->AddRecordedWork("movies/2014.01.01.00.00.01.clip");
    ASSERT_TRUE(stepUntil([&] { return library->CountConverting() == 1; }));
    // No tile may be used after this call; the checks below ask only the page and the folders.
    library->StopConversionsAndDestroyTiles();
    EXPECT_TRUE(library->tiles().empty());
    EXPECT_EQ(library->CountConverting(), 0);
    EXPECT_TRUE(std::filesystem::exists("movies/2014.01.01.00.00.01.clip"));
    // A partial GIF left here would be listed as a finished work at the next start, beside a clip
    // that still waits to be converted.
    EXPECT_EQ(filesIn("gif"), std::vector<std::string>{});
}

} // namespace
} // namespace vp
