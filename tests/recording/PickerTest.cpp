// The region picker on the offscreen platform with an injected frozen screen: drawing, adjusting,
// accepting and leaving, the texts of its text box, its information box and what it paints.
#include "platform/Messages.h"
#include "platform/ScreenPixels.h"
#include "recording/ui/CCapScreenEdit.h"
#include "recording/ui/CCatchScreenDlg.h"
#include "tests/recording/ProgramLanguage.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/ui/TextRenderer.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace vp {
namespace {

using testing::WindowHarness;

constexpr QRgb kBackground = 0xC8B428; // the frozen screen's colour
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kTrackerColour = 0x0A6482;

const std::string kColourLine = "\n\n\n ·当前像素RGB ";
const std::string kNoRectangle = "\n ·按下鼠标左键不放选择截取\n 范围\n\n ·按ESC键或鼠标右键退出";
const std::string kDrawing = "\n ·松开鼠标左键确定截取范围\n\n ·按ESC键退出";
const std::string kAdjusting =
    "\n ·用鼠标左键调整截取范围的\n 大小和位置\n\n ·截取范围内双击鼠标左键保\n"
    " 存区域，结束操作\n\n ·点击鼠标右键重新选择";

std::string fullText(const std::string& triple, const std::string& instructions) {
    return kColourLine + triple + "\n" + instructions;
}

// The offscreen screen (800 x 600, unscaled) frozen in one colour with a pure blue square at
// (600, 400) to (610, 410). Points are the dialog's, which here are the screen's X pixels.
struct Picker : ::testing::Test {
    WindowHarness harness;
    std::unique_ptr<CCatchScreenDlg> picker;

    Picker() { make(); }

    // A new picker over the frozen screen, in the program's language at this moment.
    void make() {
        picker.reset();
        const Rect screen = PrimaryScreenPixels();
        QImage frozen(screen.width(), screen.height(), QImage::Format_RGB32);
        frozen.fill(kBackground);
        for (int y = 400; y < 410; ++y)
            for (int x = 600; x < 610; ++x)
                frozen.setPixel(x, y, kBlue);
        picker = std::make_unique<CCatchScreenDlg>(frozen);
        picker->create();
        WindowHarness::showAndExpose(picker.get());
    }

    std::string text() const { return picker->textBox()->toPlainText().toStdString(); }
    void move(QPoint p) { harness.move(picker.get(), p); }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { harness.press(picker.get(), p, b); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        harness.release(picker.get(), p, b);
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
    void doubleClick(QPoint p) {
        move(p);
        QTest::mouseDClick(picker->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
        WindowHarness::processEvents();
    }
    void escape() {
        QTest::keyClick(picker.get(), Qt::Key_Escape);
        WindowHarness::processEvents();
    }
    // Runs the dialog modally with `script` played once its loop runs; returns its result.
    int runModal(const std::function<void()>& script) {
        QTimer::singleShot(0, picker.get(), script);
        return picker->doModal();
    }
    QImage painted() const { return WindowHarness::grab(picker.get()); }
};

TEST_F(Picker, PressAndReleaseWithoutMovingLeavesA4By4Rectangle) {
    EXPECT_TRUE(text().ends_with(kNoRectangle));
    press({300, 200});
    EXPECT_TRUE(picker->isDrawing());
    EXPECT_EQ(text(), fullText("(200,180,40)", kDrawing));
    release({300, 200});

    EXPECT_TRUE(picker->hasSelection());
    EXPECT_FALSE(picker->isDrawing());
    EXPECT_EQ(picker->tracker().rect(), (Rect{300, 200, 304, 204}));
    EXPECT_EQ(text(), fullText("(200,180,40)", kAdjusting));
    EXPECT_TRUE(picker->isVisible());

    // The outline lies one pixel outside, the handles outside that, the inside is untouched.
    const QImage image = painted();
    EXPECT_EQ(WindowHarness::pixel(image, 299, 202), kTrackerColour);
    EXPECT_EQ(WindowHarness::pixel(image, 304, 199), kTrackerColour);
    EXPECT_EQ(WindowHarness::pixel(image, 297, 197), kTrackerColour); // top-left handle
    EXPECT_EQ(WindowHarness::pixel(image, 306, 206), kTrackerColour); // bottom-right handle
    EXPECT_EQ(WindowHarness::pixel(image, 301, 201), kBackground);
    EXPECT_EQ(WindowHarness::pixel(image, 303, 203), kBackground);
    EXPECT_EQ(WindowHarness::pixel(image, 309, 202), kBackground);
}

TEST_F(Picker, DrawingStartsFourPixelsInFromThePressAndShowsTheInformationBox) {
    press({300, 200});
    move({400, 260});
    EXPECT_EQ(picker->tracker().rect(), (Rect{304, 204, 400, 260}));
    EXPECT_FALSE(picker->infoBoxRect().isEmpty());
    // Its frame is drawn where it is placed: above and right of the pointer.
    const Rect box = picker->infoBoxRect();
    EXPECT_EQ(box.left, 403);
    EXPECT_EQ(box.bottom, 257);
    const QImage image = painted();
    EXPECT_EQ(WindowHarness::pixel(image, box.left, box.top), 0x000000u);
    EXPECT_EQ(WindowHarness::pixel(image, box.right - 1, box.bottom - 1), 0x000000u);

    release({400, 260});
    EXPECT_TRUE(picker->infoBoxRect().isEmpty());
    EXPECT_EQ(WindowHarness::pixel(painted(), box.left, box.top), kBackground);
}

TEST_F(Picker, InformationBoxFlipsNearTheRightAndTopEdges) {
    const int screenWidth = PrimaryScreenPixels().width();
    press({screenWidth - 10, 300});
    Rect box = picker->infoBoxRect();
    EXPECT_EQ(box.right, screenWidth - 13);
    EXPECT_LT(box.bottom, 300);
    EXPECT_EQ(WindowHarness::pixel(painted(), box.right - 1, box.top), 0x000000u);
    release({screenWidth - 10, 300});
    escape();

    press({400, 20});
    box = picker->infoBoxRect();
    EXPECT_EQ(box.top, 23);
    EXPECT_EQ(box.left, 403);
    EXPECT_EQ(WindowHarness::pixel(painted(), box.left, box.bottom - 1), 0x000000u);
}

TEST_F(Picker, DoubleClickOutsideDoesNotEndButInsideAcceptsTheNormalisedRectangle) {
    // Drawn up and to the left: the tracker keeps it inverted.
    drag({500, 400}, {300, 250});
    EXPECT_EQ(picker->tracker().rect(), (Rect{504, 404, 300, 250}));

    const int result = runModal([this] {
        // A press outside with a rectangle starts nothing; a double click there ends nothing.
        press({700, 100});
        release({700, 100});
        EXPECT_EQ(picker->tracker().rect(), (Rect{504, 404, 300, 250}));
        doubleClick({700, 100});
        EXPECT_TRUE(picker->isVisible());
        EXPECT_FALSE(picker->done);
        doubleClick({400, 300});
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_TRUE(picker->done);
    EXPECT_EQ(picker->resultRect, (Rect{300, 250, 504, 404}));
    EXPECT_FALSE(picker->hasSelection());
    EXPECT_FALSE(picker->isVisible());
}

TEST_F(Picker, EscapeRemovesTheRectangleThenCancels) {
    drag({300, 200}, {500, 400});
    const int result = runModal([this] {
        escape();
        EXPECT_FALSE(picker->hasSelection());
        EXPECT_TRUE(picker->isVisible());
        EXPECT_EQ(text(), fullText("(200,180,40)", kNoRectangle));
        EXPECT_EQ(WindowHarness::pixel(painted(), 303, 300), kBackground); // outline gone
        // A press where the rectangle was starts a new one.
        press({400, 300});
        EXPECT_TRUE(picker->isDrawing());
        release({400, 300});
        EXPECT_EQ(picker->tracker().rect(), (Rect{400, 300, 404, 304}));
        escape();
        escape();
    });
    EXPECT_EQ(result, kIdCancel);
    EXPECT_FALSE(picker->done);
}

TEST_F(Picker, RightButtonRemovesTheRectangleThenCancels) {
    drag({300, 200}, {500, 400});
    const int result = runModal([this] {
        press({600, 500}, Qt::RightButton);
        EXPECT_TRUE(picker->hasSelection()); // the release decides
        release({600, 500}, Qt::RightButton);
        EXPECT_FALSE(picker->hasSelection());
        EXPECT_EQ(text(), fullText("(200,180,40)", kNoRectangle));
        EXPECT_TRUE(picker->isVisible());
        harness.click(picker.get(), {600, 500}, Qt::RightButton);
    });
    EXPECT_EQ(result, kIdCancel);
    EXPECT_FALSE(picker->done);
}

TEST_F(Picker, TheInsideMovesAndAHandleResizes) {
    drag({296, 196}, {500, 400}); // (300, 200) to (500, 400)
    drag({400, 300}, {420, 310});
    EXPECT_EQ(picker->tracker().rect(), (Rect{320, 210, 520, 410}));

    // The bottom-right handle lies at (520, 410) to (524, 414).
    press({521, 411});
    EXPECT_EQ(picker->cursor().shape(), Qt::SizeFDiagCursor);
    move({561, 451});
    EXPECT_EQ(picker->tracker().rect(), (Rect{320, 210, 560, 450}));
    EXPECT_FALSE(picker->infoBoxRect().isEmpty()); // shown while adjusting too
    release({561, 451});

    // Dragged across its opposite edge, the right edge ends up on the left: the rectangle stays
    // inverted and the visual left edge's handle moves the stored right edge.
    drag({562, 330}, {200, 330});
    EXPECT_EQ(picker->tracker().rect(), (Rect{320, 210, 198, 450}));
    move({196, 330});
    EXPECT_EQ(picker->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(Picker, CursorsFollowWhatIsUnderThePointer) {
    drag({496, 196}, {300, 400}); // inverted left to right: (500, 200) to (300, 400)
    ASSERT_EQ(picker->tracker().rect(), (Rect{500, 200, 300, 400}));
    struct Case {
        QPoint point;
        Qt::CursorShape shape;
    };
    for (const Case& c : {
             Case{{400, 300}, Qt::SizeAllCursor},
             Case{{297, 197}, Qt::SizeFDiagCursor}, // seen as top-left, stored as top-right
             Case{{502, 197}, Qt::SizeBDiagCursor}, Case{{400, 198}, Qt::SizeVerCursor},
             Case{{700, 500}, Qt::BitmapCursor}, // the selection cursor of the resources
         }) {
        move(c.point);
        EXPECT_EQ(picker->cursor().shape(), c.shape) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(Picker, ColourUnderThePointerIsReplacedInPlace) {
    drag({296, 196}, {500, 400});
    move({605, 405});
    EXPECT_EQ(text(), fullText("(0,0,255)", kAdjusting));
    move({700, 500});
    EXPECT_EQ(text(), fullText("(200,180,40)", kAdjusting));
}

TEST_F(Picker, TextBoxJumpsBetweenTheSidesAndShowsItsTitle) {
    CCapScreenEdit* box = picker->textBox();
    const int screenWidth = picker->width();
    EXPECT_EQ(box->pos(), QPoint(10, 10));

    QImage image = painted();
    EXPECT_EQ(WindowHarness::pixel(image, 10 + box->width() - 3, 10 + box->height() - 3),
              kDarkBackground);
    int green = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 150; ++x)
            green += qGreen(image.pixel(x, y)) > 150 && qBlue(image.pixel(x, y)) < 100;
    EXPECT_GT(green, 40); // the title in the accent colour

    move({50, 50});
    EXPECT_EQ(box->pos(), QPoint(screenWidth - 180, 10));
    move({screenWidth - 150, 50});
    EXPECT_EQ(box->pos(), QPoint(10, 10));

    // While a rectangle is drawn the dialog holds the mouse and tells the box.
    press({400, 300});
    move({50, 50});
    EXPECT_EQ(box->pos(), QPoint(screenWidth - 180, 10));
    release({50, 50});
    // The frozen screen shows where the box was.
    EXPECT_EQ(WindowHarness::pixel(painted(), 12, 200), kBackground);
}

// The picker's texts in each language, the picker made after the language is in place: its title,
// the text box through its three states with the colour triple rewritten in place, every line of
// the box within its width (the box does not wrap) and the title within its place.
struct PickerTexts {
    Language language;
    const char* name;
    const char *title, *colourLine, *noRectangle, *drawing, *adjusting;
};

void PrintTo(const PickerTexts& texts, std::ostream* out) {
    *out << texts.name;
}

class PickerLanguage : public Picker, public ::testing::WithParamInterface<PickerTexts> {
protected:
    // The box's text, each of its lines fitting the box.
    std::string fittingText() const {
        const CCapScreenEdit& box = *picker->textBox();
        const QFontMetrics metrics(box.font());
        const int room = box.viewport()->width() - 2 * int(box.document()->documentMargin());
        const QString shown = box.toPlainText();
        for (const QString& line : shown.split('\n'))
            EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
        return shown.toStdString();
    }
};

TEST_P(PickerLanguage, SpeaksTheProgramsLanguageAndItsTextsFit) {
    const PickerTexts& want = GetParam();
    const testing::ProgramLanguage language(want.language);
    ASSERT_GE(language.loaded(), 1);
    make();
    EXPECT_EQ(picker->windowTitle().toStdString(), want.title);
    EXPECT_LE(MeasureText(want.title, "微软雅黑", 16, true).width(), 140); // its place in the box
    const std::string line = want.colourLine;
    move({300, 200});
    EXPECT_EQ(fittingText(), line + "(200,180,40)\n" + want.noRectangle);
    press({300, 200});
    EXPECT_EQ(fittingText(), line + "(200,180,40)\n" + want.drawing);
    move({500, 400});
    release({500, 400});
    EXPECT_EQ(fittingText(), line + "(200,180,40)\n" + want.adjusting);
    move({605, 405});
    EXPECT_EQ(fittingText(), line + "(0,0,255)\n" + want.adjusting);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PickerLanguage,
    ::testing::Values(PickerTexts{Language::Chinese, "Chinese", "选择录像区域", kColourLine.c_str(),
                                  kNoRectangle.c_str(), kDrawing.c_str(), kAdjusting.c_str()},
                      PickerTexts{
                          Language::English, "English", "Pick a region", "\n\n\n ·Pixel RGB ",
                          "\n ·Hold down the left button\n and drag to pick a region\n\n"
                          " ·Esc or right-click to quit",
                          "\n ·Release the left button to\n set the region\n\n ·Esc to quit",
                          "\n ·Drag the region to move it,\n its edges to resize it\n\n"
                          " ·Double-click inside it to\n keep the region and finish\n\n"
                          " ·Right-click to pick again"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp
