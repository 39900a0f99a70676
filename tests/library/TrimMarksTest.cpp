/*
 * Checks how clicks, range handles and dropped frames decide which frames stay, and that saving
 * from the resulting request keeps the same ones. A table of cases runs an action on fresh marks
 * and compares three views of the outcome: kept(), what SelectKeptFrames picks from request(), and
 * a plain count over the range and the drops. The marks speak in frame indexes and the request in
 * milliseconds, with the delays tying the two together. The later tests look at the times in a
 * request, the selection with its anchor, and marks without frames.
 */
#include "library/TrimMarks.h"

#include <gtest/gtest.h>

#include <functional>

namespace vp {
namespace {

std::vector<int32_t> keptIndexes(const TrimMarks& marks) {
    std::vector<int32_t> indexes;
    for (const KeptFrame& frame : marks.kept())
        indexes.push_back(frame.index);
    return indexes;
}

// The frames a user means to keep, counted straight from the handles and the dropped marks.
std::vector<int32_t> meant(const TrimMarks& marks) {
    std::vector<int32_t> indexes;
    for (int32_t i = marks.start(); i <= marks.end(); ++i)
        if (!marks.isDropped(i))
            indexes.push_back(i);
    return indexes;
}

// The action runs on new marks built from delays. keptMs is the sum of the kept frames' delays:
// keeping 1, 2 and 3 of kDelays gives 200 + 100 + 300 = 600.
struct MarksCase {
    const char* name;
    std::vector<int32_t> delays;
    std::function<void(TrimMarks&)> act;
    std::vector<int32_t> kept; // empty: nothing kept
    int64_t keptMs;
};

// The click sets the anchor and the shift-click stretches the selection from it, so last may be
// the smaller index. The drop is a toggle: on frames that are all dropped already it brings them
// back.
void drop(TrimMarks& marks, int32_t first, int32_t last) {
    marks.click(first);
    marks.shiftClick(last);
    marks.toggleDropSelected();
}

// Frames of 100, 200, 100, 300, 100 and 200 ms, as the GIF shows them.
const std::vector<int32_t> kDelays = {100, 200, 100, 300, 100, 200};

TEST(TrimMarks, KeepsExactlyTheChosenFramesAndItsRequestKeepsTheSameOnes) {
    const MarksCase cases[] = {
        {"whole work", kDelays, [](TrimMarks&) {}, {0, 1, 2, 3, 4, 5}, 1000},
        {"first frame only", kDelays, [](TrimMarks& m) { m.setEnd(0); }, {0}, 100},
        {"last frame only", kDelays, [](TrimMarks& m) { m.setStart(5); }, {5}, 200},
        {"middle range",
         kDelays,
         [](TrimMarks& m) {
             m.setStart(1);
             m.setEnd(3);
         },
         {1, 2, 3},
         600},
        {"drop the first frame",
         kDelays,
         [](TrimMarks& m) { drop(m, 0, 0); },
         {1, 2, 3, 4, 5},
         900},
        {"drop the last frame", kDelays, [](TrimMarks& m) { drop(m, 5, 5); }, {0, 1, 2, 3, 4}, 800},
        {"drop at both edges of a range",
         kDelays,
         [](TrimMarks& m) {
             m.setStart(1);
             m.setEnd(4);
             drop(m, 1, 1);
             drop(m, 4, 4);
         },
         {2, 3},
         400},
        {"neighbouring drops in the middle",
         kDelays,
         [](TrimMarks& m) {
             drop(m, 2, 2);
             drop(m, 3, 3);
         },
         {0, 1, 4, 5},
         600},
        {"a stretch dropped by shift-click, backwards",
         kDelays,
         [](TrimMarks& m) { drop(m, 4, 1); },
         {0, 5},
         300},
        {"drops outside the range do not count",
         kDelays,
         [](TrimMarks& m) {
             drop(m, 0, 1);
             m.setStart(2);
         },
         {2, 3, 4, 5},
         700},
        {"a second Delete brings the frames back",
         kDelays,
         [](TrimMarks& m) {
             drop(m, 1, 2);
             // The selection outlives the first toggle, so this one finds frames 1 and 2 all
             // dropped and restores them.
             m.toggleDropSelected();
         },
         {0, 1, 2, 3, 4, 5},
         1000},
        {"Delete over partly dropped frames drops them all",
         kDelays,
         [](TrimMarks& m) {
             drop(m, 2, 2);
             // The selection 1 to 3 now mixes one dropped frame with two kept ones. It is dropped
             // whole, not inverted, or frame 2 would come back.
             drop(m, 1, 3);
         },
         {0, 4, 5},
         400},
        {"everything dropped", kDelays, [](TrimMarks& m) { drop(m, 0, 5); }, {}, 0},
        {"every frame of the range dropped",
         kDelays,
         [](TrimMarks& m) {
             m.setStart(2);
             m.setEnd(3);
             drop(m, 2, 3);
         },
         {},
         0},
        {"handles clamp: the start never passes the end",
         kDelays,
         [](TrimMarks& m) {
             m.setEnd(2);
             // Start 4 lies past end 2 and stops there, which leaves a range of one frame.
             m.setStart(4);
         },
         {2},
         100},
        {"handles clamp: out of the work",
         kDelays,
         [](TrimMarks& m) {
             m.setStart(-3);
             m.setEnd(99);
         },
         {0, 1, 2, 3, 4, 5},
         1000},
        {"one frame", {120}, [](TrimMarks&) {}, {0}, 120},
        // Frame 1 starts when frame 2 does: dropping frame 2 drops it too.
        {"a frame without a delay goes with the next one",
         {100, 0, 100, 100},
         [](TrimMarks& m) { drop(m, 2, 2); },
         {0, 3},
         200},
    };
    for (const MarksCase& c : cases) {
        TrimMarks marks(c.delays);
        c.act(marks);
        EXPECT_EQ(keptIndexes(marks), c.kept) << c.name;
        EXPECT_EQ(marks.anyKept(), !c.kept.empty()) << c.name;
        EXPECT_EQ(marks.keptDurationMs(), c.keptMs) << c.name;
        for (int32_t i = 0; i < marks.frameCount(); ++i)
            EXPECT_EQ(marks.isKept(i), std::count(c.kept.begin(), c.kept.end(), i) == 1)
                << c.name << " frame " << i;

        // What saving gets from the request is what the marks show, frame by frame and delay by
        // delay; where every frame lasts, that is also what the handles and the drops say.
        const TrimSelection selection = SelectKeptFrames(c.delays, marks.request());
        // A request that keeps nothing is an error for the selection, not an empty success.
        EXPECT_EQ(selection.ok(), !c.kept.empty()) << c.name << ": " << selection.error;
        std::vector<int32_t> selected;
        for (const KeptFrame& frame : selection.frames) {
            selected.push_back(frame.index);
            EXPECT_EQ(frame.delayMs, c.delays[size_t(frame.index)]) << c.name;
        }
        EXPECT_EQ(selected, c.kept) << c.name;
        // With delays 100, 0, 100, 100 the frames 1 and 2 both start at 100 ms, so dropping the
        // time of frame 2 takes frame 1 along. The plain count goes by index and would give 0, 1,
        // 3 against the kept 0, 3, so it is left out there.
        if (std::count(c.delays.begin(), c.delays.end(), 0) == 0) {
            EXPECT_EQ(meant(marks), c.kept) << c.name;
        }
    }
}

TEST(TrimMarks, TheRequestEndsWithTheWorkAtTheLastFrameAndJoinsNeighbouringDrops) {
    TrimMarks marks(kDelays);
    drop(marks, 1, 1);
    drop(marks, 2, 2);
    drop(marks, 4, 4);
    // The frames start at 0, 100, 300, 400, 700 and 800 ms. The drops of 1 and 2 meet at 300 and
    // become one stretch from 100 to 400, while frame 4 stays apart from 700 to 800.
    TrimRequest request = marks.request();
    EXPECT_EQ(request.fromMs, 0);
    EXPECT_EQ(request.toMs, kWorkEndMs);
    ASSERT_EQ(request.drops.size(), 2u);
    EXPECT_EQ(request.drops[0].from, 100);
    EXPECT_EQ(request.drops[0].to, 400);
    EXPECT_EQ(request.drops[1].from, 700);
    EXPECT_EQ(request.drops[1].to, 800);

    marks.setStart(1);
    marks.setEnd(3);
    request = marks.request();
    EXPECT_EQ(request.fromMs, 100);
    // The end is where the last kept frame stops: frame 3 starts at 400 and lasts 300.
    EXPECT_EQ(request.toMs, 700);
    ASSERT_EQ(request.drops.size(), 1u); // frame 4 lies outside the range now
    EXPECT_EQ(request.drops[0].to, 400);
}

TEST(TrimMarks, ClicksSelectOneFrameAndShiftClicksStretchFromTheAnchor) {
    TrimMarks marks(kDelays);
    EXPECT_TRUE(marks.isSelected(0));
    marks.click(3);
    EXPECT_EQ(marks.current(), 3);
    EXPECT_FALSE(marks.isSelected(2));
    EXPECT_TRUE(marks.isSelected(3));
    marks.shiftClick(1);
    EXPECT_EQ(marks.selectionFirst(), 1);
    EXPECT_EQ(marks.selectionLast(), 3);
    marks.shiftClick(5); // the anchor stays at 3
    EXPECT_EQ(marks.selectionFirst(), 3);
    EXPECT_EQ(marks.selectionLast(), 5);
    marks.setCurrent(9); // clamped, and a plain move selects one frame again
    EXPECT_EQ(marks.current(), 5);
    EXPECT_EQ(marks.selectionFirst(), 5);
    // The index clamps to 0, and the second argument stretches the selection from the anchor at 5
    // instead of selecting one frame.
    marks.setCurrent(-1, true);
    EXPECT_EQ(marks.selectionFirst(), 0);
    EXPECT_EQ(marks.selectionLast(), 5);
}

TEST(TrimMarks, AWorkWithoutFramesKeepsNothingAndIgnoresEveryAction) {
    TrimMarks marks;
    marks.setStart(2);
    marks.setEnd(1);
    marks.click(0);
    marks.toggleDropSelected();
    EXPECT_FALSE(marks.anyKept());
    EXPECT_FALSE(marks.isSelected(0));
    EXPECT_FALSE(SelectKeptFrames(marks.delays(), marks.request()).ok());
}

} // namespace
} // namespace vp
