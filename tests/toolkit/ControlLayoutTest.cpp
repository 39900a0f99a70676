/*
 * Pins the geometry of the tab strip and the bars to worked numbers: tab widths and rectangles,
 * hit tests, title cutting, sprite fitting and tooltip placement. The functions under test take
 * plain values and return plain values, so no window or harness is needed.
 */
#include "toolkit/ui/ControlLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace vp {
namespace {

using namespace tabstrip;

// True when `text` is a sequence of whole UTF-8 characters.
bool wholeCharacters(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // A character cut off at the end is caught here, before its missing bytes would be read.
        if (i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 reduces to 0x80.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

TEST(TabLayout, TabWidthSharesTheStripUpTo120) {
    struct Case {
        int clientWidth, pages, width;
    };
    // The widths fit (clientWidth - 42) / pages, truncated and held between 1 and 120: (100 - 42)
    // / 3 gives 19 and (142 - 42) / 1 gives 100. No pages also gives 1.
    for (const Case& c : {Case{282, 2, 120}, Case{500, 2, 120}, Case{100, 3, 19}, Case{300, 0, 1},
                          Case{10, 1, 1}, Case{210, 1, 120}, Case{142, 1, 100},
                          // more pages than pixels: never 0, the hit test divides by it
                          Case{50, 20, 1}}) {
        EXPECT_EQ(tabWidth(c.clientWidth, c.pages), c.width) << c.clientWidth << "/" << c.pages;
    }
}

TEST(TabLayout, TabCloseBoxAndTitleRectangles) {
    EXPECT_EQ(tabRect(0, 120, false), (Rect{3, 2, 122, 29}));
    // Setting the flag makes the tab one pixel deeper, 30 instead of 29.
    EXPECT_EQ(tabRect(1, 120, true), (Rect{123, 2, 242, 30}));
    EXPECT_EQ(closeBoxRect(0, 120), (Rect{102, 7, 119, 24}));
    EXPECT_EQ(closeBoxRect(1, 120), (Rect{222, 7, 239, 24}));
    // The hit area is the close box grown by 4 pixels on each side.
    EXPECT_EQ(closeHitRect(0, 120), (Rect{98, 3, 123, 28}));
    EXPECT_EQ(titleBox(0, 120, false).width(), 85);
    // The limits fit the title width, 35 less than the tab, divided by 6: 85 / 6 is 14, 24 / 6 is
    // 4 and 23 / 6 is 3.
    EXPECT_EQ(titleLimit(120), 14);
    EXPECT_EQ(titleLimit(59), 4);
    EXPECT_EQ(titleLimit(58), 3);
}

TEST(TabLayout, HitIndexCountsOnlyPagesAboveTheBottom) {
    EXPECT_EQ(hitIndex({2, 5}, 120, 2), 0);
    // Tabs start at x 2, so (121 - 2) / 120 is still 0 and (122 - 2) / 120 is 1.
    EXPECT_EQ(hitIndex({121, 29}, 120, 2), 0);
    EXPECT_EQ(hitIndex({122, 29}, 120, 2), 1);
    EXPECT_EQ(hitIndex({242, 10}, 120, 2), -1); // right of the last tab
    EXPECT_EQ(hitIndex({50, 30}, 120, 2), -1);  // below the strip
    EXPECT_EQ(hitIndex({50, 10}, 120, 0), -1);
}

TEST(TabLayout, TitleCuttingNeverSplitsACharacter) {
    const std::string ascii(40, 'a');
    // The limit counts bytes and includes the three dots: 11 + 3.
    EXPECT_EQ(cutTitle(ascii, 14), std::string(11, 'a') + "...");

    std::string chinese; // 13 three-byte characters and one letter: 40 bytes
    for (int i = 0; i < 13; ++i) {
        chinese += "动";
    }
    chinese += "x";
    ASSERT_EQ(chinese.size(), 40u);
    // Byte 11 falls inside the fourth character, which is kept whole, so the result has 15 bytes,
    // one over the limit.
    EXPECT_EQ(cutTitle(chinese, 14), "动动动动...");

    EXPECT_EQ(cutTitle("我的作品", 14), "我的作品"); // 12 bytes fit
    EXPECT_EQ(cutTitle("12345678901234", 14), "12345678901234");
    EXPECT_EQ(cutTitle(chinese, 3), "");
    // A limit of 3 leaves no room beside the dots, so even a text that would fit comes back empty.
    EXPECT_EQ(cutTitle("ab", 3), "");
    EXPECT_EQ(cutTitle("ab", 4), "ab");
    EXPECT_EQ(cutTitle("a😀😀😀😀", 6), "a😀...");

    // Every limit and every mix of one-, two-, three- and four-byte characters.
    const std::string mixed = "aé动😀b动éé😀😀c动动d";
    // Starts at 4 because smaller limits give an empty title. The text has 34 bytes, so the last
    // limits leave it uncut.
    for (int limit = 4; limit < 40; ++limit) {
        const std::string cut = cutTitle(mixed, limit);
        ASSERT_TRUE(wholeCharacters(cut)) << limit;
        if (mixed.size() > static_cast<size_t>(limit)) {
            const size_t kept = cut.size() - 3;
            EXPECT_EQ(cut.substr(kept), "...");
            EXPECT_GE(kept, static_cast<size_t>(limit - 3));
            EXPECT_LE(kept, static_cast<size_t>(limit)); // at most one character past limit - 3
            EXPECT_EQ(mixed.compare(0, kept, cut, 0, kept), 0);
        }
    }
}

TEST(BarGeometry, SpriteFramesShrinkToFitButNeverGrow) {
    // The smaller ratio decides: 96 / 200 is 0.48, so 400 becomes 192. In the next case the inset
    // of 20 leaves a height of 100, a third of 300.
    const FrameSize wide = fitFrame(400, 200, 196, 96, 0);
    EXPECT_DOUBLE_EQ(wide.width, 192);
    EXPECT_DOUBLE_EQ(wide.height, 96);
    const FrameSize tall = fitFrame(100, 300, 200, 120, 20);
    EXPECT_DOUBLE_EQ(tall.height, 100);
    EXPECT_NEAR(tall.width, 33.333, 0.001);
    const FrameSize small = fitFrame(50, 20, 196, 96, 4);
    EXPECT_DOUBLE_EQ(small.width, 50);
    EXPECT_DOUBLE_EQ(small.height, 20);
}

TEST(BarGeometry, TooltipStaysOnTheDesktop) {
    const Rect desktop{0, 0, 800, 600};
    EXPECT_EQ(tooltipPosition({100, 100}, 50, 20, desktop), (Point{100, 120}));
    // The tip sits 20 below the pointer and is pushed back at an edge: 790 + 50 would pass 800, so
    // x becomes 750.
    EXPECT_EQ(tooltipPosition({790, 100}, 50, 20, desktop), (Point{750, 120}));
    EXPECT_EQ(tooltipPosition({100, 590}, 50, 20, desktop), (Point{100, 580}));
    EXPECT_EQ(tooltipPosition({799, 599}, 50, 20, desktop), (Point{750, 580}));
}

} // namespace
} // namespace vp
