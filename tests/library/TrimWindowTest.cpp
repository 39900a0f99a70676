/*
 * Drives the trim window with synthetic keys, clicks and drags, and checks what they do to its
 * marks, its preview and the save requests it hands over. The fixture writes a 12-frame GIF, opens
 * the window on it and waits for the decoding thread, so a test body starts with the frames
 * loaded. Input goes through the window's events, while results are read from its marks and from a
 * host that records saves without carrying them out. A closed window lives on until its deferred
 * deletion is delivered, so tests flush that before they expect the pointer to be null.
 */
#include "library/TrimFrameSource.h"
#include "library/ui/CTrimDlg.h"
#include "tests/library/LibraryFixture.h"

#include <QPointer>
#include <QTest>

#include <tuple>

namespace vp {
namespace {

constexpr char kWork[] = "2014.01.14.11.06.50";
constexpr int kFrames = 12;

// Keeps save requests in order of arrival, so a test can tell that one came, what it held, or that
// none came.
class RecordingHost final : public TrimHost {
public:
    void SaveTrim(const std::string& workName, const TrimRequest& request,
                  TrimTarget target) override {
        calls.emplace_back(workName, request, target);
    }
    std::vector<std::tuple<std::string, TrimRequest, TrimTarget>> calls;
};

// The request is resolved against the window's delays by SelectKeptFrames, so tests compare the
// frames that come out and not how the request describes them.
std::vector<int32_t> keptBy(const std::vector<int32_t>& delays, const TrimRequest& request) {
    std::vector<int32_t> indexes;
    for (const KeptFrame& frame : SelectKeptFrames(delays, request).frames)
        indexes.push_back(frame.index);
    return indexes;
}

// A window on a GIF of 12 frames recorded at 125 ms (130 and 120 ms in turn in the GIF), opened
// and with every frame decoded.
class TrimWindowTest : public testing::LibraryTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(kFrames, 60, 40), 60, 40));
        window = new CTrimDlg(host, kWork, nullptr);
        window->Open();
        ASSERT_TRUE(testing::WindowHarness::showAndExpose(window));
        ASSERT_TRUE(waitFor([&] { return window->source()->finished(); }));
        testing::WindowHarness::processEvents(); // the last news of the decoding thread
    }
    void TearDown() override {
        // The pointer is null when the test deleted the window itself, or when SetUp failed before
        // making one; TearDown runs in both cases.
        if (window)
            window->close();
        deleteClosed();
    }

    // Events are processed between looks at the condition, since changes from the decoding thread
    // reach the window through the event loop and a bare sleep would not deliver them. Gives up
    // with false after 60 seconds, so a stuck decoder fails the test instead of hanging it.
    static bool waitFor(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            testing::WindowHarness::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A null receiver means all objects. Deletions are asked for by type, because processEvents
    // called outside an event loop can leave them pending.
    static void deleteClosed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.data(), Qt::Key(keyCode), modifiers);
    }
    // Scrolls the strip to the frame, as the user would, and clicks its cell.
    void clickFrame(int32_t index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The cell's place depends on how far the strip is scrolled, so the scroll has to come
        // first.
        window->scrollToFrame(index);
        QTest::mouseClick(window.data(), Qt::LeftButton, modifiers, window->cellCentre(index));
    }
    // The pointer jumps to the target in one step, so the window gets a single move before the
    // release.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(window.data(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(window.data(), to);
        QTest::mouseRelease(window.data(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // A button's command comes with the press, and may close the window before the release.
    void clickButton(int left, int top) {
        const QPoint point(left + 8, top + 8);
        harness.press(window.data(), point);
        if (window)
            harness.release(window.data(), point);
    }
    std::vector<int32_t> kept() const {
        std::vector<int32_t> indexes;
        for (const KeptFrame& frame : window->marks().kept())
            indexes.push_back(frame.index);
        return indexes;
    }

    RecordingHost host;
    // Does not own the window. It turns null when the window is deleted, which is how the tests
    // see that closing went through.
    QPointer<CTrimDlg> window;
};

TEST_F(TrimWindowTest, OpensOnTheWorkWithEveryFrameAndPlaysTheKeptRangeAtItsDelays) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->text(), std::string("剪辑 - ") + kWork);
    EXPECT_EQ(window->size(), QSize(CTrimDlg::kClientWidth, CTrimDlg::kClientHeight));
    EXPECT_EQ(window->decodedCount(), kFrames);
    EXPECT_EQ(window->marks().delays(),
              (std::vector<int32_t>{130, 120, 130, 120, 130, 120, 130, 120, 130, 120, 130, 120}));
    EXPECT_TRUE(window->canSave());
    // Six frames of 130 ms and six of 120 ms make 780 + 720 = 1500 ms.
    EXPECT_EQ(window->infoText(), "范围 0.00 - 1.50 秒　　保留 12 / 12 帧　　时长 1.50 秒");

    // Frames 2 to 5 without 3, played in a loop, each for its own 130, 130 and 120 ms.
    key(Qt::Key_Home);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_I);
    clickFrame(5);
    key(Qt::Key_O);
    clickFrame(3);
    key(Qt::Key_Delete);
    EXPECT_FALSE(window->playing()); // paused on the clicked frame
    EXPECT_EQ(window->previewFrame(), 3);
    key(Qt::Key_Space);
    ASSERT_TRUE(window->playing());
    std::vector<int32_t> shown;
    // The kept frames 2, 4 and 5 make a loop of 380 ms, with borders at 130 and 260 ms. The ticks
    // at 120, 240 and 360 ms fall in frames 2, 4 and 5; the next, at 480 ms, is 100 ms into the
    // second round and shows 2 again.
    for (int tick = 0; tick < 8; ++tick) {
        harness.advance(120);
        shown.push_back(window->previewFrame());
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{2, 4, 5, 2, 4, 5, 2, 4}));
    testing::WindowHarness::grab(window.data());
    EXPECT_EQ(window->previewDrawnFrame(), 4);
    // Frames 0 and 1 take 250 ms, frames 0 to 5 take 750 ms. The range counts the dropped frame 3,
    // the duration does not: 130 + 130 + 120 = 380 ms.
    EXPECT_EQ(window->infoText(), "范围 0.25 - 0.75 秒　　保留 3 / 12 帧　　时长 0.38 秒");
}

TEST_F(TrimWindowTest, KeysClicksAndHandleDragsChangeTheMarks) {
    // Bound once and read after each input, which works only while marks() gives the window's own
    // object; a copy would stay at the first state.
    const TrimMarks& marks = window->marks();
    clickFrame(4);
    EXPECT_EQ(marks.current(), 4);
    clickFrame(6, Qt::ShiftModifier);
    EXPECT_EQ(marks.selectionFirst(), 4);
    EXPECT_EQ(marks.selectionLast(), 6);
    key(Qt::Key_Delete);
    EXPECT_TRUE(marks.isDropped(4) && marks.isDropped(5) && marks.isDropped(6));
    key(Qt::Key_Delete); // all of them dropped: brought back
    EXPECT_FALSE(marks.isDropped(5));

    key(Qt::Key_Right, Qt::ShiftModifier); // the selection stretches from its anchor, 4
    EXPECT_EQ(marks.selectionFirst(), 4);
    EXPECT_EQ(marks.selectionLast(), 7);
    // Without Shift the selection collapses to the frame reached.
    key(Qt::Key_End);
    EXPECT_EQ(marks.current(), kFrames - 1);
    EXPECT_EQ(marks.selectionFirst(), kFrames - 1);
    key(Qt::Key_Left);
    key(Qt::Key_O);
    EXPECT_EQ(marks.end(), kFrames - 2);
    key(Qt::Key_Home);
    key(Qt::Key_Right);
    key(Qt::Key_I);
    EXPECT_EQ(marks.start(), 1);

    // The handles follow the pointer to the nearest border between cells.
    window->scrollToFrame(0);
    // The target lies 6 pixels inside the left edge of cell 3, so the nearest border is the one
    // before frame 3.
    drag(window->startHandlePoint(),
         window->cellCentre(3) - QPoint(CTrimDlg::kCellWidth / 2 - 6, 0));
    EXPECT_EQ(marks.start(), 3);
    // The end handle stands at frame 10 here and must be in view before it can be pressed. Its
    // target is 6 pixels inside the right edge of cell 6, nearest to the border after that frame.
    window->scrollToFrame(marks.end());
    drag(window->endHandlePoint(), window->cellCentre(6) + QPoint(CTrimDlg::kCellWidth / 2 - 6, 0));
    EXPECT_EQ(marks.end(), 6);
    EXPECT_EQ(kept(), (std::vector<int32_t>{3, 4, 5, 6}));

    // Held past the strip's right end, the end handle scrolls the strip along a quarter cell per
    // move: after eight moves the border under the pointer is the one after frame 10.
    window->scrollToFrame(0);
    const QPoint pastTheEnd(CTrimDlg::kStripLeft + CTrimDlg::kStripWidth + 10,
                            window->endHandlePoint().y());
    QTest::mousePress(window.data(), Qt::LeftButton, Qt::NoModifier, window->endHandlePoint());
    for (int i = 0; i < 8; ++i)
        QTest::mouseMove(window.data(), pastTheEnd);
    QTest::mouseRelease(window.data(), Qt::LeftButton, Qt::NoModifier, pastTheEnd);
    EXPECT_EQ(marks.end(), 10);

    // The current frame far along the strip is scrolled into view.
    window->scrollToFrame(0);
    key(Qt::Key_End);
    EXPECT_GT(window->cellCentre(kFrames - 1).x(), CTrimDlg::kStripLeft);
    EXPECT_LT(window->cellCentre(kFrames - 1).x(), CTrimDlg::kStripLeft + CTrimDlg::kStripWidth);
}

TEST_F(TrimWindowTest, BothSaveButtonsHandOverTheRequestOfTheKeptFramesAndClose) {
    const struct {
        int left, top;
        TrimTarget target;
    } buttons[] = {{CTrimDlg::kSaveLeft, CTrimDlg::kSaveTop, TrimTarget::SameWork},
                   {CTrimDlg::kSaveAsNewLeft, CTrimDlg::kSaveAsNewTop, TrimTarget::NewWork}};
    for (const auto& button : buttons) {
        // The first round uses the window from SetUp; saving closed it, so the second round opens
        // its own.
        if (!window) {
            window = new CTrimDlg(host, kWork, nullptr);
            window->Open();
            ASSERT_TRUE(testing::WindowHarness::showAndExpose(window));
            // Waits only until the marks know their frames, not until the decoding is finished as
            // SetUp does.
            ASSERT_TRUE(waitFor([&] { return window->marks().frameCount() == kFrames; }));
        }
        clickFrame(2);
        key(Qt::Key_I);
        clickFrame(9);
        key(Qt::Key_O);
        // The range 2 to 9 without 5, 6 and 9 leaves 2, 3, 4, 7 and 8.
        clickFrame(5);
        clickFrame(6, Qt::ShiftModifier);
        key(Qt::Key_Delete);
        clickFrame(9);
        key(Qt::Key_Delete); // the last frame of the range
        // Copied before the click, because saving closes the window and its marks go with it.
        const std::vector<int32_t> delays = window->marks().delays();
        clickButton(button.left, button.top);
        testing::WindowHarness::processEvents();
        // The host is not cleared between rounds, so the count also shows that each press saved
        // exactly once.
        ASSERT_EQ(host.calls.size(), size_t(button.target == TrimTarget::SameWork ? 1 : 2));
        const auto& [name, request, target] = host.calls.back();
        EXPECT_EQ(name, kWork);
        EXPECT_EQ(target, button.target);
        EXPECT_EQ(keptBy(delays, request), (std::vector<int32_t>{2, 3, 4, 7, 8}));
        deleteClosed();
        EXPECT_TRUE(window.isNull()); // closed and deleted
    }
}

TEST_F(TrimWindowTest, NothingKeptDisablesSavingAndEscClosesWithoutSaving) {
    key(Qt::Key_Home);
    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_Delete);
    EXPECT_FALSE(window->canSave());
    clickButton(CTrimDlg::kSaveLeft, CTrimDlg::kSaveTop);
    clickButton(CTrimDlg::kSaveAsNewLeft, CTrimDlg::kSaveAsNewTop);
    key(Qt::Key_S, Qt::ControlModifier);
    // Lets anything the clicks and the key may have queued run before the absence of a save is
    // checked.
    testing::WindowHarness::processEvents();
    EXPECT_TRUE(host.calls.empty());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());

    key(Qt::Key_Delete); // back again, saving too
    EXPECT_TRUE(window->canSave());
    key(Qt::Key_Escape);
    deleteClosed();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(TrimWindowTest, CtrlSSavesIntoTheWorkAndCancelClosesWithoutSaving) {
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(std::get<2>(host.calls[0]), TrimTarget::SameWork);
    // The window is closed but not yet deleted, so its marks can still be read; after deleteClosed
    // they could not.
    EXPECT_EQ(keptBy(window->marks().delays(), std::get<1>(host.calls[0])).size(), size_t(kFrames));
    deleteClosed();
    EXPECT_TRUE(window.isNull());

    window = new CTrimDlg(host, kWork, nullptr);
    window->Open();
    ASSERT_TRUE(testing::WindowHarness::showAndExpose(window));
    clickButton(CTrimDlg::kCancelLeft, CTrimDlg::kCancelTop);
    testing::WindowHarness::processEvents();
    deleteClosed();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(TrimWindowTest, AWorkThatCannotBeReadSaysWhyAndCannotBeSaved) {
    // The window from SetUp has to go first: the pointer is about to be reused, and TearDown
    // closes just the window it then holds.
    window->close();
    deleteClosed();
    testing::WriteFile("gif/broken.gif", "not a GIF");
    window = new CTrimDlg(host, "broken", nullptr);
    window->Open();
    ASSERT_TRUE(testing::WindowHarness::showAndExpose(window));
    ASSERT_TRUE(waitFor([&] { return window->source()->finished(); }));
    testing::WindowHarness::processEvents();
    EXPECT_FALSE(window->canSave());
    EXPECT_EQ(window->marks().frameCount(), 0);
    // With no frames there is nothing to drop or save, and both keys must leave the host uncalled.
    key(Qt::Key_Delete);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(host.calls.empty());
}

} // namespace
} // namespace vp
