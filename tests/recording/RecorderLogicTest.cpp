// The arithmetic of the region frame and the texts of the recording toolbar, without windows.
#include "recording/FrameGeometry.h"
#include "recording/RecorderLabels.h"
#include "recording/ScreenShareMessages.h"

#include <gtest/gtest.h>

#include <set>

namespace vp {
namespace {

// Checks pure functions by comparing results with worked numbers: where a point hits the region
// frame, how a dragged corner resizes it, where the toolbar goes, and what the labels and failure
// messages say. The geometry tests share one constant frame, and no test changes shared state, so
// they can run in any order. Tables of cases drive the tests with many inputs, while the rest call
// the functions directly.
const Rect kFrame = Rect::fromSize(100, 100, 400, 300); // right 500, bottom 400

TEST(FrameHitTestTest, OnlyTheCornersWithinTheCornerSizeTakeTheMouse) {
    struct Case {
        Point p;
        FrameHit hit;
    };
    // With a corner size of 100, the left zones reach x = 200 and the right zones begin at 500 -
    // 100 = 400. Both limits count as hits, so 201 and 399 are the first misses on either side.
    for (const Case& c : {
             Case{{100, 100}, FrameHit::TopLeft},
             Case{{200, 200}, FrameHit::TopLeft}, // L + A and T + A still count
             Case{{201, 100}, FrameHit::Transparent}, Case{{400, 102}, FrameHit::TopRight},
             Case{{399, 102}, FrameHit::Transparent}, Case{{102, 300}, FrameHit::BottomLeft},
             Case{{499, 399}, FrameHit::BottomRight},
             Case{{300, 101}, FrameHit::Transparent}, // the middle of the top edge
             Case{{102, 250}, FrameHit::Transparent}, // the middle of the left edge
         }) {
        EXPECT_EQ(FrameHitTest(kFrame, c.p, 100, true), c.hit) << c.p.x << "," << c.p.y;
    }
    // The same point is a hit in the table above; the last argument alone turns it off.
    EXPECT_EQ(FrameHitTest(kFrame, {100, 100}, 100, false), FrameHit::Transparent);
}

TEST(FrameHitTestTest, CornerSquaresIncludeTheirLeftAndTopEdgesOnly) {
    EXPECT_TRUE(InCornerSquare(kFrame, {100, 100}, 100));
    EXPECT_TRUE(InCornerSquare(kFrame, {199, 199}, 100));
    // Here x = 200 is already outside, because the square covers 100 to 199. FrameHitTest still
    // accepts 200, so the two functions can't share one comparison.
    EXPECT_FALSE(InCornerSquare(kFrame, {200, 150}, 100));
    EXPECT_TRUE(InCornerSquare(kFrame, {400, 300}, 100));
    EXPECT_FALSE(InCornerSquare(kFrame, {500, 399}, 100));
    EXPECT_FALSE(InCornerSquare(kFrame, {300, 250}, 100));
}

TEST(DragCornerTest, TheOppositeCornerStaysAndTheSizeStopsAtTheMinimum) {
    // The point is a movement, not a position: right 500 + 100 = 600, bottom 400 + 50 = 450.
    EXPECT_EQ(DragCorner(kFrame, FrameHit::BottomRight, {100, 50}, 280, 160),
              (Rect{100, 100, 600, 450}));
    EXPECT_EQ(DragCorner(kFrame, FrameHit::BottomRight, {-380, -280}, 280, 160),
              (Rect{100, 100, 380, 260}));
    // The left edge would land on 450, but stops at 500 - 280 = 220; the top stops at 400 - 160 =
    // 240. The limit must move the dragged edges, or the frame would slide.
    EXPECT_EQ(DragCorner(kFrame, FrameHit::TopLeft, {350, 280}, 280, 160),
              (Rect{220, 240, 500, 400}));
    EXPECT_EQ(DragCorner(kFrame, FrameHit::TopRight, {200, -50}, 280, 160),
              (Rect{100, 50, 700, 400}));
    EXPECT_EQ(DragCorner(kFrame, FrameHit::BottomLeft, {-100, -400}, 280, 160),
              (Rect{0, 100, 500, 260}));
}

TEST(ToolbarPositionTest, BelowTheFrameWhileItFitsOnTheScreenElseInsideTheLowerRightCorner) {
    const Rect screen = Rect::fromSize(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        Rect frame;
        bool fullScreenProgram;
        Point at;
    };
    // The toolbar is 300 by 30 with a gap of 2, so x = 500 - 300 - 2 = 198 and y = 400 + 2 = 402.
    // A frame bottom of 1048 gives 1050 + 30 = 1080, which just fits; 1049 puts it inside at 1049
    // - 2 - 30 = 1017. Fitting counts sideways too: a right edge of 280 gives x = -22, so it goes
    // inside and x is then held at 0.
    for (const Case& c : {
             Case{"a region in the middle", kFrame, false, {198, 402}},
             Case{"just fits below", Rect::fromSize(100, 100, 400, 948), false, {198, 1050}},
             Case{"the whole screen", screen, false, {1618, 1048}},
             Case{"a full-screen program", screen, true, {1618, 1048}},
             Case{"one line short of fitting below",
                  Rect::fromSize(100, 100, 400, 949),
                  false,
                  {198, 1017}},
             Case{"near the bottom edge", Rect::fromSize(600, 900, 500, 170), false, {798, 1038}},
             Case{"narrower than the toolbar at the left edge",
                  Rect::fromSize(0, 200, 280, 300),
                  false,
                  {0, 468}},
             Case{"past the right edge", Rect::fromSize(1700, 200, 400, 300), false, {1620, 468}},
             Case{"past the bottom edge", Rect::fromSize(200, 900, 400, 300), false, {298, 1050}},
             Case{"above the top edge, room below",
                  Rect::fromSize(200, -300, 400, 310),
                  false,
                  {298, 12}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToolbarPosition(c.frame, 300, 30, c.fullScreenProgram, screen), c.at);
    }
}

TEST(ToolbarPositionTest, WithoutAKnownScreenOnlyTheFullScreenProgramMovesItInside) {
    const Rect screen = Rect::fromSize(0, 0, 1920, 1080);
    // An empty screen rectangle turns off both the fit check and the clamping, so y = 1080 + 2
    // lies below the frame.
    EXPECT_EQ(ToolbarPosition(screen, 300, 30, false, Rect{}), (Point{1618, 1082}));
    EXPECT_EQ(ToolbarPosition(screen, 300, 30, true, Rect{}), (Point{1618, 1048}));
}

TEST(RecorderLabelsTest, Texts) {
    EXPECT_EQ(IdleLabel(6).chinese(), "录制动图(6)秒");
    EXPECT_EQ(SettingsLabel(12).chinese(), "录制动图(12秒)");
    EXPECT_EQ(RecordingLabel(5, "CTRL+F9").chinese(), "录像中5秒，停止(CTRL+F9)");
    EXPECT_EQ(RecordingLabel(0, "").chinese(), "录像中0秒，停止()");
    EXPECT_EQ(PausedLabel("SHIFT+F9").chinese(), "已暂停，继续(SHIFT+F9)");
    EXPECT_EQ(CountdownLabel(5, "F9").chinese(), "5秒后开始，取消(F9)");
    EXPECT_EQ(RecordingName(2014, 1, 14, 11, 6, 50), "2014.01.14.11.06.50");
    EXPECT_EQ(ClipPathOf("2014.01.14.11.06.50"), "movies/2014.01.14.11.06.50.clip");
    // The current time varies, so only the length is checked: four year digits plus five groups of
    // a dot and two digits.
    EXPECT_EQ(RecordingNameAt(std::time(nullptr)).size(), 19u);
}

TEST(RecorderLabelsTest, RemainingSecondsRoundToTheNearestSecond) {
    struct Case {
        uint64_t elapsedMs;
        int32_t remaining;
    };
    for (const Case& c : {Case{0, 6}, Case{200, 6}, Case{2800, 3}, Case{3000, 3}, Case{3200, 3},
                          Case{5800, 0}, Case{6000, 0}, Case{9000, 0}}) {
        // At 2800 ms, 3.2 seconds remain and round to 3; at 5800 ms, 0.2 rounds to 0 before the
        // length is over.
        EXPECT_EQ(RemainingSeconds(RecordingRatio(c.elapsedMs, 6), 6), c.remaining) << c.elapsedMs;
    }
    // The ratio stops at 1, which keeps the remaining seconds from going negative after the end.
    EXPECT_DOUBLE_EQ(RecordingRatio(9000, 6), 1.0);
}

TEST(ScreenShareMessagesTest, EachKindOfFailureHasItsOwnWordsAndFittingAdvice) {
    // A kind left out of this list goes unchecked, so a new one has to be added here by hand.
    const CaptureProblem kinds[] = {
        CaptureProblem::Cancelled,    CaptureProblem::GivenUp,      CaptureProblem::NoPortal,
        CaptureProblem::OtherMonitor, CaptureProblem::NoAnswer,     CaptureProblem::PortalFailed,
        CaptureProblem::NoStream,     CaptureProblem::StreamFailed, CaptureProblem::Failed,
    };
    std::set<std::string> seen;
    for (CaptureProblem kind : kinds) {
        const std::string text = ScreenShareProblemText(kind);
        SCOPED_TRACE(text);
        EXPECT_TRUE(seen.insert(text).second); // no two kinds share a message
        // Logging out again helps with none of these but a newly installed portal.
        if (kind != CaptureProblem::NoPortal) {
            EXPECT_EQ(text.find("登录"), std::string::npos);
        }
    }
}

} // namespace
} // namespace vp
