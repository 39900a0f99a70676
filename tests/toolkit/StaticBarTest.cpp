/*
 * Paints bars and drives them with a synthetic pointer. The paint tests set the fields of a bare
 * CStaticBar, render it with paintBar() and probe pixels on both sides of each expected edge. The
 * pointer tests lay CNanoWnd overlays over two controls of a dialog, act on them through the
 * harness and check hover state, the commands the dialog collected, the notifications and the
 * tooltip, whose wait runs on the harness's manual clock. The last tests cover the tooltip window
 * and an unattached overlay.
 */
#include "platform/Desktop.h"
#include "platform/Dialog.h"
#include "platform/Messages.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/ui/CNanoWnd.h"
#include "toolkit/ui/CStaticBar.h"
#include "toolkit/ui/CTipDlg.h"
#include "toolkit/ui/TextRenderer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp {
namespace {

using testing::WindowHarness;

// pixel() strips the top byte, so the colour has to be given without alpha: 0xFFFFFF, not
// 0xFFFFFFFF.
int countPixels(const QImage& image, QRgb rgb) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += WindowHarness::pixel(image, x, y) == rgb;
        }
    }
    return count;
}

// Renders the bar as its fields stand now; it needs neither show() nor update(), so tests can
// change fields between calls.
QImage paintBar(CStaticBar& bar, int width = 100, int height = 30) {
    bar.resize(width, height);
    return WindowHarness::grab(&bar);
}

// ---- painting -------------------------------------------------------------------------------

struct BarPaint : ::testing::Test {
    // Declared before the bar, so the manual clock is installed before the bar exists and outlives
    // it.
    WindowHarness harness;
    CStaticBar bar;
    BarPaint() {
        bar.fillColour = 0x405060;
        bar.hoverFillColour = 0x102030;
    }
};

TEST_F(BarPaint, FacesOfEachStateWithoutASprite) {
    struct Case {
        const char* name;
        bool enabled, interactive, hover;
        QRgb rim, face;
    };
    const QRgb unpainted = 0x000000;
    // The flags are set against the expected result on purpose: the disabled bar is interactive
    // and the label has hover set, which shows that disabled wins and that a passive bar ignores
    // hover.
    for (const Case& c : {Case{"disabled", false, true, false, unpainted, 0x141414},
                          Case{"label", true, false, true, 0x405060, 0x405060},
                          Case{"button", true, true, false, 0x000000, 0x405060},
                          Case{"hovered button", true, true, true, 0x83C02E, 0x102030}}) {
        bar.enabled = c.enabled;
        bar.interactive = c.interactive;
        bar.hover = c.hover;
        const QImage image = paintBar(bar);
        EXPECT_EQ(WindowHarness::pixel(image, 0, 0), c.rim) << c.name;
        // The rim is one pixel wide, so in 100 x 30 the face runs from (1, 1) to (98, 28).
        EXPECT_EQ(WindowHarness::pixel(image, 99, 29), c.rim) << c.name;
        EXPECT_EQ(WindowHarness::pixel(image, 1, 1), c.face) << c.name;
        EXPECT_EQ(WindowHarness::pixel(image, 98, 28), c.face) << c.name;
    }
}

TEST_F(BarPaint, ProgressFillsTheTruncatedFractionOfTheInnerWidth) {
    bar.setProgress(0.5f); // inner width 98: 49 pixels from x 1
    EXPECT_TRUE(bar.progressMode);
    QImage image = paintBar(bar);
    EXPECT_EQ(WindowHarness::pixel(image, 1, 15), 0xB1C4E6u);
    // Row 1 is the first inside the rim, so the fill covers the full inner height.
    EXPECT_EQ(WindowHarness::pixel(image, 49, 1), 0xB1C4E6u);
    EXPECT_EQ(WindowHarness::pixel(image, 50, 15), 0x405060u);
    EXPECT_EQ(WindowHarness::pixel(image, 0, 15), 0x405060u); // a label's rim is its face

    bar.setProgress(0.999f); // 97.9 pixels: 97
    image = paintBar(bar);
    EXPECT_EQ(WindowHarness::pixel(image, 97, 15), 0xB1C4E6u);
    EXPECT_EQ(WindowHarness::pixel(image, 98, 15), 0x405060u);
    // Zero progress leaves even the first inner pixel in the face colour.
    bar.setProgress(0);
    image = paintBar(bar);
    EXPECT_EQ(WindowHarness::pixel(image, 1, 15), 0x405060u);
}

TEST_F(BarPaint, TextColourFollowsTheState) {
    bar.setText("录像");
    bar.textStyle.size = 20;
    bar.textStyle.renderingHint = 1; // single-bit glyphs: every glyph pixel has the text colour
    bar.interactive = true;
    bar.textColour = 0xFFFFFF;
    QImage image = paintBar(bar);
    // A low count proves that glyphs were drawn without depending on the shape of the installed
    // font.
    EXPECT_GT(countPixels(image, 0xFFFFFF), 10);
    bar.hover = true;
    image = paintBar(bar);
    EXPECT_EQ(countPixels(image, 0xFFFFFF), 0);
    // The rim of a hovered button has the same colour as its text, so two pixels are cropped from
    // each side before counting.
    EXPECT_GT(countPixels(image.copy(2, 2, 96, 26), 0x83C02E), 10);
    // Hover stays set, so this also shows that the disabled colour takes precedence.
    bar.enabled = false;
    image = paintBar(bar);
    EXPECT_GT(countPixels(image, 0x646464), 10);
    EXPECT_EQ(countPixels(image, 0x83C02E), 0);
}

TEST_F(BarPaint, SpriteFrameIconAndOverlay) {
    QImage sprite(20, 10, QImage::Format_RGB32); // two frames: red, then blue
    sprite.fill(Qt::red);
    // The temporary painter ends with this statement, so the sprite is complete before it is
    // copied.
    QPainter(&sprite).fillRect(10, 0, 10, 10, Qt::blue);
    bar.spriteImage = sprite;
    bar.spriteLoaded = true;
    bar.spriteColumns = 2;
    // Two columns make frames of 20 / 2 = 10 pixels, and index 1 picks the blue half.
    bar.frameIndex = 1;
    QImage image = paintBar(bar);
    EXPECT_EQ(WindowHarness::pixel(image, 45, 10), 0x0000FFu); // centred: x 45..54, y 10..19
    EXPECT_EQ(WindowHarness::pixel(image, 54, 19), 0x0000FFu);
    EXPECT_EQ(WindowHarness::pixel(image, 44, 10), 0x405060u);
    EXPECT_EQ(WindowHarness::pixel(image, 0, 0), 0x405060u);

    bar.spriteColumns = 1;
    bar.frameIndex = 0;
    bar.fitSprite = true; // 20 x 10 into 100 x 30 less 0: never scaled up
    image = paintBar(bar);
    // With one column the frame is the whole 20 x 10 image, centred from (100 - 20) / 2 = 40.
    EXPECT_EQ(WindowHarness::pixel(image, 40, 10), 0xFF0000u);
    EXPECT_EQ(WindowHarness::pixel(image, 39, 10), 0x405060u);
    bar.fitInset = 0;
    // The width decides the scale: 12 / 20 is 0.6, so 10 rows become 6 and cover y 12 to 17.
    image = paintBar(bar, 12, 30); // scaled down to 12 x 6 at y 12
    EXPECT_EQ(WindowHarness::pixel(image, 0, 12), 0xFF0000u);
    EXPECT_EQ(WindowHarness::pixel(image, 11, 17), 0x0000FFu);
    EXPECT_EQ(WindowHarness::pixel(image, 5, 11), 0x405060u);
    EXPECT_EQ(WindowHarness::pixel(image, 5, 18), 0x405060u);

    // The icon shows once the sprite is switched off.
    bar.spriteLoaded = false;
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::green);
    bar.iconImage = icon;
    bar.hasIcon = true;
    image = paintBar(bar); // side min(16, 26), margin (30 - 16) / 2
    EXPECT_EQ(WindowHarness::pixel(image, 7, 7), 0x00FF00u);
    EXPECT_EQ(WindowHarness::pixel(image, 22, 22), 0x00FF00u);
    // The icon covers 7 to 22 in both directions, so 23 is the first pixel outside.
    EXPECT_EQ(WindowHarness::pixel(image, 23, 23), 0x405060u);

    QImage overlay(10, 6, QImage::Format_RGB32);
    overlay.fill(Qt::yellow);
    bar.overlayImage = overlay;
    bar.showOverlay = true;
    image = paintBar(bar);
    // The overlay is centred on the whole bar, not on the icon: x from (100 - 10) / 2 = 45 and y
    // from (30 - 6) / 2 = 12.
    EXPECT_EQ(WindowHarness::pixel(image, 45, 12), 0xFFFF00u);
    EXPECT_EQ(WindowHarness::pixel(image, 54, 17), 0xFFFF00u);
    EXPECT_EQ(WindowHarness::pixel(image, 44, 12), 0x405060u);
}

TEST_F(BarPaint, ASpriteThatCannotBeLoadedLeavesThePlainFace) {
    // Starts from a valid image, so that the null image below proves the failed load replaced it.
    bar.spriteImage = QImage(8, 8, QImage::Format_RGB32);
    EXPECT_FALSE(bar.loadSprite("/nonexistent/sprite.png"));
    // The flag is set even though loading failed, and it selects the sprite way of painting, which
    // has no button rim.
    EXPECT_TRUE(bar.spriteLoaded);
    EXPECT_TRUE(bar.spriteImage.isNull());
    bar.interactive = true;
    const QImage image = paintBar(bar);
    EXPECT_EQ(WindowHarness::pixel(image, 0, 0), 0x405060u); // the sprite face, not the button rim
    EXPECT_EQ(WindowHarness::pixel(image, 50, 2), 0x405060u);
}

// ---- pointer, commands, notifications and tooltips on an attached overlay --------------------

const DialogTemplate kHostTemplate{
    152,
    300,
    200,
    "host",
    {
        {1068, ControlKind::Button, "开始录像", Rect::fromSize(10, 100, 200, 30)},
        {1013, ControlKind::Label, "状态", Rect::fromSize(10, 20, 200, 20)},
    },
};

// A dialog that records the command ids it receives, so tests can compare both their number and
// their order.
class Host : public Dialog {
public:
    Host() : Dialog(kHostTemplate) {}
    std::vector<int> commands;
    void onCommand(int id) override { commands.push_back(id); }
};

// What bars told their owner, in order, with the bar that told it.
struct BarEvents {
    struct Event {
        std::string name; // "move", "leave", "left down", "right up"
        const CStaticBar* bar;
        QPoint at;
        Qt::MouseButtons buttons;
    };
    std::vector<Event> events;

    // The callbacks keep references to this recorder and to the bar, so both have to stay in place
    // while the bar can still notify.
    void listenTo(CStaticBar& bar) {
        bar.onPointerMove = [this, &bar](QPoint at, Qt::MouseButtons buttons) {
            events.push_back({"move", &bar, at, buttons});
        };
        // Only a move carries a point and buttons; the other events leave them empty.
        bar.onPointerLeave = [this, &bar] { events.push_back({"leave", &bar, {}, {}}); };
        bar.onLeftDown = [this, &bar] { events.push_back({"left down", &bar, {}, {}}); };
        bar.onRightUp = [this, &bar] { events.push_back({"right up", &bar, {}, {}}); };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const Event& event : events) {
            result.push_back(event.name);
        }
        return result;
    }
};

struct BarPointer : ::testing::Test {
    WindowHarness harness;
    Host host;
    CNanoWnd button;
    CNanoWnd label;
    BarEvents told;

    // The dialog is created before the overlays attach, since they take their place and text from
    // its controls. This is done in SetUp() because a failed ASSERT returns from the function,
    // which a constructor does not allow.
    void SetUp() override {
        host.create();
        host.move(100, 100);
        // An empty text keeps the caption of the control, while the label below gets one of its
        // own.
        ASSERT_TRUE(button.attachAsButton(host, 1068, ""));
        ASSERT_TRUE(label.attachAsLabel(host, 1013, "标签"));
        for (CNanoWnd* nano : {&button, &label}) {
            told.listenTo(nano->bar);
        }
        ASSERT_TRUE(WindowHarness::showAndExpose(&host));
    }
};

TEST_F(BarPointer, AttachTakesThePlaceTextAndIdOfTheControl) {
    // The control stays in the dialog but hidden, with the overlay on the same rectangle.
    EXPECT_TRUE(host.control(1068)->isHidden());
    EXPECT_EQ(button.parentWidget(), &host);
    EXPECT_EQ(button.geometry(), QRect(10, 100, 200, 30));
    // The bar fills the overlay, so it starts at the overlay's own origin.
    EXPECT_EQ(button.bar.geometry(), QRect(0, 0, 200, 30));
    EXPECT_EQ(button.bar.text(), "开始录像");
    EXPECT_TRUE(button.bar.interactive);
    EXPECT_EQ(button.bar.spriteColumns, 2);
    EXPECT_EQ(button.commandId, 1068);
    EXPECT_TRUE(button.shown && button.attached && button.isVisible());
    EXPECT_EQ(label.bar.text(), "标签");
    EXPECT_FALSE(label.bar.interactive);
    // A label keeps its id in controlId alone; the zero command id goes with its clicks sending
    // nothing.
    EXPECT_EQ(label.commandId, 0);
    EXPECT_EQ(label.controlId, 1013);
    const CNanoWnd::RectF rect = button.overlayRect();
    EXPECT_EQ(rect.left, 10.0f);
    // The bottom edge is exclusive: 100 + 30.
    EXPECT_EQ(rect.bottom, 130.0f);

    CNanoWnd missing;
    // No control has this id, so attaching fails and leaves the overlay unattached.
    EXPECT_FALSE(missing.attachAsButton(host, 4242, "x"));
    EXPECT_FALSE(missing.attached);

    button.setOverlayText("录像(F9)");
    EXPECT_EQ(button.bar.text(), "录像(F9)");
    button.hideOverlay();
    EXPECT_FALSE(button.shown);
    EXPECT_FALSE(button.isVisible());
}

TEST_F(BarPointer, AnInteractiveBarHoversAndItsClickIsTheControlsCommand) {
    harness.move(&button.bar, QPoint(20, 10));
    EXPECT_TRUE(button.bar.hover);
    // Hovering also moves a two-column sprite to its second frame.
    EXPECT_EQ(button.bar.frameIndex, 1);
    QImage image = WindowHarness::grab(&button.bar);
    EXPECT_EQ(WindowHarness::pixel(image, 0, 0), 0x83C02Eu);

    harness.click(&button.bar, QPoint(20, 10));
    EXPECT_EQ(host.commands, std::vector<int>{1068});

    // The button ends at (210, 130) in the dialog, so this point is clear of it.
    harness.move(&host, QPoint(250, 180)); // off the bar
    EXPECT_FALSE(button.bar.hover);
    EXPECT_EQ(button.bar.frameIndex, 0);
    image = WindowHarness::grab(&button.bar);
    EXPECT_EQ(WindowHarness::pixel(image, 0, 0), 0x000000u);
    const std::vector<std::string> names = told.names();
    ASSERT_FALSE(names.empty());
    // Only the first and last names are fixed, because press and release each move the pointer
    // first and the number of moves in between is not part of the rule.
    EXPECT_EQ(names.front(), "move");
    EXPECT_EQ(names.back(), "leave");
    EXPECT_EQ(std::count(names.begin(), names.end(), "left down"), 1);
}

TEST_F(BarPointer, APassiveBarNeverHoversOrCommandsButStillNotifies) {
    harness.move(&label.bar, QPoint(30, 5));
    harness.click(&label.bar, QPoint(30, 5));
    harness.click(&label.bar, QPoint(31, 5), Qt::RightButton);
    // Leaves the window while the recorder still listens, so that a leave notification, if one
    // were sent, would show up below.
    harness.leave();
    EXPECT_FALSE(label.bar.hover);
    EXPECT_EQ(label.bar.frameIndex, 0);
    EXPECT_TRUE(host.commands.empty());
    const QImage image = WindowHarness::grab(&label.bar);
    // The corner has the label's fill colour, where a button would have its black rim.
    EXPECT_EQ(WindowHarness::pixel(image, 0, 0), 0x4E4E4Eu);

    // The move carries the point in the bar's coordinates and the pressed buttons; every event
    // comes from the bar; a passive bar never asked to hear of the pointer leaving.
    ASSERT_FALSE(told.events.empty());
    EXPECT_EQ(told.events[0].name, "move");
    EXPECT_EQ(told.events[0].at, QPoint(30, 5));
    EXPECT_EQ(told.events[0].buttons, Qt::NoButton);
    bool leftDown = false, rightUp = false;
    for (const BarEvents::Event& event : told.events) {
        EXPECT_NE(event.name, "leave");
        EXPECT_EQ(event.bar, &label.bar);
        leftDown |= event.name == "left down";
        rightUp |= event.name == "right up";
    }
    EXPECT_TRUE(leftDown);
    EXPECT_TRUE(rightUp);
}

TEST_F(BarPointer, ADisabledBarIgnoresClicks) {
    button.bar.enabled = false;
    harness.click(&button.bar, QPoint(20, 10));
    harness.processEvents();
    EXPECT_TRUE(host.commands.empty());
    // The same click works once the bar is enabled, which proves that the earlier one did hit it.
    button.bar.enabled = true;
    harness.click(&button.bar, QPoint(20, 10));
    EXPECT_EQ(host.commands, std::vector<int>{1068});
}

TEST_F(BarPointer, TooltipOpensAfterMoreThan499MsAndNotWhenLeftBefore) {
    CStaticBar& bar = button.bar;
    bar.tooltip = "开始录像，录制全屏游戏画面可通过快捷键";
    harness.move(&bar, QPoint(20, 10));
    // Entering a bar that has a tip starts the wait.
    EXPECT_TRUE(bar.isTimerRunning(CStaticBar::kTooltipTimer));
    harness.advance(450);
    harness.move(&host, QPoint(250, 180)); // left within 500 ms
    EXPECT_FALSE(bar.isTimerRunning(CStaticBar::kTooltipTimer));
    // Runs well past the limit, so a wait that had merely been paused would show its tip here.
    harness.advance(2000);
    EXPECT_EQ(bar.tooltipWindow(), nullptr);

    harness.move(&bar, QPoint(20, 10));
    harness.advance(450);
    harness.move(&bar, QPoint(25, 12)); // moving on the bar does not restart the wait
    // 450 + 49 is 499, one short of opening. Had the second move restarted the wait, the tip would
    // come only at 950.
    harness.advance(49);
    EXPECT_EQ(bar.tooltipWindow(), nullptr);
    harness.advance(1); // 500 ms after entering
    CTipDlg* tip = bar.tooltipWindow();
    ASSERT_NE(tip, nullptr);
    // The timer fires once for each stay on the bar and is stopped when the tip opens.
    EXPECT_FALSE(bar.isTimerRunning(CStaticBar::kTooltipTimer));
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), bar.tooltip);
    const QRectF bounds = MeasureText(bar.tooltip, "宋体", 12, false);
    // The measured text is cut to whole pixels and gets 10 more in each direction. Font and size
    // must match those the tip uses, or the sizes differ.
    EXPECT_EQ(tip->size(), QSize(int(bounds.width()) + 10, int(bounds.height()) + 10));
    const QPoint pointer = bar.mapToGlobal(QPoint(25, 12));
    // The tip is placed by where the pointer is when the wait ends, (25, 12), and not by where it
    // entered.
    EXPECT_EQ(tip->pos(), pointer + QPoint(0, 20));

    harness.click(&bar, QPoint(25, 12)); // a click closes it
    EXPECT_EQ(bar.tooltipWindow(), nullptr);
}

TEST_F(BarPointer, NoTooltipTimerWithoutATip) {
    harness.move(&button.bar, QPoint(20, 10));
    // Hover does not depend on the tip: without a text the bar still lights up but starts no wait.
    EXPECT_TRUE(button.bar.hover);
    EXPECT_FALSE(button.bar.isTimerRunning(CStaticBar::kTooltipTimer));
    harness.advance(1000);
    EXPECT_EQ(button.bar.tooltipWindow(), nullptr);
}

TEST_F(BarPointer, TooltipNearTheBottomRightCornerStaysOnTheDesktop) {
    const Rect desktop = desktopRect();
    host.move(desktop.right - 215, desktop.bottom - 135); // the button ends 5 pixels from each edge
    harness.processEvents();
    button.bar.tooltip = "1M的动图在PC、手机、平板电脑上兼容性最好，下载快、流量小";
    // This is (200, 125) in the dialog, 15 pixels from the right edge of the desktop and 10 from
    // the bottom, so the tip has to be pushed back both ways.
    harness.move(&button.bar, QPoint(190, 25));
    harness.advance(500);
    CTipDlg* tip = button.bar.tooltipWindow();
    ASSERT_NE(tip, nullptr);
    const QRect g = tip->geometry();
    // QRect::right() is the last pixel inside, while the desktop rectangle ends one past it.
    EXPECT_EQ(g.right() + 1, desktop.right);
    EXPECT_EQ(g.bottom() + 1, desktop.bottom);
    // More than the 15 pixels left beside the pointer, so the tip must really have been moved.
    EXPECT_GT(g.width(), 100);
}

TEST(TipDlg, PaintsAGreyRimAroundAPaleBox) {
    WindowHarness harness;
    CTipDlg tip(nullptr);
    tip.create();
    tip.resize(60, 24);
    const QImage image = WindowHarness::grab(&tip);
    EXPECT_EQ(WindowHarness::pixel(image, 0, 0), 0x808080u);
    // Opposite corners of the 60 x 24 window, then one pixel further in, show a rim one pixel wide
    // all round.
    EXPECT_EQ(WindowHarness::pixel(image, 59, 23), 0x808080u);
    EXPECT_EQ(WindowHarness::pixel(image, 1, 1), 0xE9E9F9u);
    EXPECT_EQ(WindowHarness::pixel(image, 58, 22), 0xE9E9F9u);
}

TEST(NanoWnd, FreeOverlayRefitsItsBarAndIgnoresEnterAndEsc) {
    WindowHarness harness;
    CNanoWnd nano;
    nano.create();
    EXPECT_TRUE(nano.bar.isHidden()); // the overlay's own initialisation hides the bar
    // The overlay is still hidden, and its bar must already follow.
    nano.moveOverlay(10, 20, 80, 24);
    EXPECT_EQ(nano.bar.geometry(), QRect(0, 0, 80, 24));
    ASSERT_TRUE(WindowHarness::showAndExpose(&nano));
    // Done after showing, because Qt holds back the resize event of a hidden widget until it is
    // shown.
    nano.resize(60, 30);
    EXPECT_EQ(nano.bar.size(), QSize(60, 30));
    // The two dialog commands must leave the overlay open, since it is a part of a window and not
    // a dialog to be dismissed.
    nano.onCommand(kIdCancel);
    nano.onCommand(kIdOk);
    EXPECT_TRUE(nano.isVisible());
}

} // namespace
} // namespace vp
