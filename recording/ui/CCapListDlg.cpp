/*
 * Lays out the recorder panel and turns its commands into calls on the host, which handles the
 * frame, the toolbar, the recording and the settings. Button commands and the panel link's start
 * command meet in onCommand(). The first start command only arms the panel, and onInitDialog()
 * issues that one itself, so later ones record. Choosing the whole screen or a region moves the
 * frame and starts a short timed blink that leaves the frame hidden; a start stops the blink
 * first.
 */
#include "recording/ui/CCapListDlg.h"

#include "platform/Desktop.h"
#include "platform/Resources.h"
#include "platform/ScreenPixels.h"
#include "platform/qt/Translations.h"
#include "recording/MonitorGeometry.h"
#include "recording/ui/CapListHost.h"
#include "settings/SettingsTexts.h"
#include "toolkit/ui/CStaticBar.h"
#include "toolkit/ui/CTabDlg.h"
#include "toolkit/ui/TextRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace vp {

namespace {

constexpr int kH = CCapListDlg::kHeight;

// The lower buttons hang from the panel's height: with 600, the region and whole-screen buttons
// start at y 528 and the start button at 560, ending at 590. All of them lie in the 80-pixel
// footer, which begins at 520.
DialogTemplate panelTemplate() {
    DialogTemplate t{CCapListDlg::kTemplateId, CCapListDlg::kWidth, kH, "", {}};
    auto button = [&t](int id, const char* text, Rect rect) {
        t.controls.push_back({id, ControlKind::Button, text, rect});
    };
    button(CCapListDlg::kCmdClose, "╳", Rect::fromSize(208, 2, 20, 20));
    button(CCapListDlg::kCmdMinimise, "▁", Rect::fromSize(186, 2, 20, 20));
    button(CCapListDlg::kCmdSettings, "设置", Rect::fromSize(166, 2, 20, 20));
    button(CCapListDlg::kCmdRegion, "区", Rect::fromSize(10, kH - 72, 40, 30));
    button(CCapListDlg::kCmdWholeScreen, "全屏", Rect::fromSize(10 + 40 + 4, kH - 72, 40, 30));
    button(CCapListDlg::kCmdStart, "开始录像", Rect::fromSize(10, kH - 40, 210, 30));
    // Controls of the template that the panel never uses.
    for (int id : {1, 2, 1014, 1067, 1069, 1083})
        t.controls.push_back({id, ControlKind::Button, "", Rect::fromSize(0, 0, 1, 1), true});
    return t;
}

// The text is cleared so that only the picture shows, and the equal fill colours keep the
// background unchanged under the pointer.
void setUpIconButton(CNanoWnd& overlay, int pictureId, const std::string& hint) {
    CStaticBar& bar = overlay.bar;
    overlay.setOverlayText("");
    bar.iconImage = loadPngResource(pictureId);
    bar.hasIcon = true;
    bar.tooltip = hint;
    bar.fillColour = kDarkBackground;
    bar.hoverFillColour = kDarkBackground;
}

} // namespace

// Without a tray there is no icon to bring the hidden panel back, so the hint tells the user to
// launch the program again from the applications menu.
std::string MinimiseHint(bool trayAvailable, const std::string& displayName) {
    if (trayAvailable)
        return "最小化";
    return "最小化（再次从应用程序菜单启动" + displayName + "即可找回面板）";
}

// The host is kept by reference and must outlive the panel.
CCapListDlg::CCapListDlg(CapListHost& host, std::string displayName)
    : Dialog(panelTemplate(), nullptr, Qt::Tool | Qt::FramelessWindowHint), m_host(host),
      m_displayName(std::move(displayName)) {
    setEraseColour(kDarkBackground);
    setDragByClient(true); // any free spot of the panel moves it
    makeTopmostToolWindow();
}

CCapListDlg::~CCapListDlg() = default;

// An id that is not listed yields the start button, so callers must pass one of the six kCmd ids.
CNanoWnd& CCapListDlg::button(int id) {
    switch (id) {
    case kCmdClose:
        return m_close;
    case kCmdMinimise:
        return m_minimise;
    case kCmdSettings:
        return m_settings;
    case kCmdRegion:
        return m_region;
    case kCmdWholeScreen:
        return m_wholeScreen;
    default:
        return m_start;
    }
}

void CCapListDlg::onInitDialog() {
    setText(m_displayName);

    for (int id : {kCmdClose, kCmdMinimise, kCmdSettings, kCmdRegion, kCmdWholeScreen, kCmdStart}) {
        CNanoWnd& overlay = button(id);
        overlay.attachAsButton(*this, id, "");
        overlay.bar.onPointerMove = [this](QPoint, Qt::MouseButtons) { onButtonPointerMove(); };
        overlay.bar.onPointerLeave = [this] { onButtonPointerLeave(); };
    }
    setUpIconButton(m_close, 166, "退出");
    setUpIconButton(m_minimise, 167,
                    MinimiseHint(QSystemTrayIcon::isSystemTrayAvailable(), m_displayName));
    setUpIconButton(m_settings, 168, "设置");
    setUpIconButton(m_region, 170, "选择屏幕录像区域");
    setUpIconButton(m_wholeScreen, 173, "选择整个屏幕");
    m_start.bar.textStyle.face = "微软雅黑";
    m_start.bar.textStyle.size = 12;
    m_start.bar.tooltip = "开始录像，录制全屏游戏画面可通过快捷键";

    placeOnPrimary();
    // A monitor unplugged under the panel would leave it out of reach, or overhanging another's
    // edge where a window manager pushed it: it comes back to the primary's edge. Qt may still
    // list the screen while it announces its removal.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        // The timer is tied to `this`, so the check is dropped if the panel is destroyed before
        // the event loop reaches it.
        QTimer::singleShot(0, this, [this] {
            const QPoint middle = geometry().center();
            if (!OnAnyMonitor(everyScreenRect(), {middle.x(), middle.y()}))
                placeOnPrimary();
        });
    });

    // 600 - 80 - 60 leaves 460 pixels: the tabs fill y 60 to 520, between the header and the
    // footer buttons.
    const int pageHeight = kHeight - kFooterHeight - kHeaderHeight;
    m_tabs = new CTabDlg(this);
    m_tabs->create();
    m_tabs->setGeometry(0, kHeaderHeight, kWidth, pageHeight);
    m_library = m_host.CreateLibraryPage(m_tabs, 210, pageHeight);
    auto* page = new ANY_TAB_PAGE;
    page->page = m_library;
    m_tabs->tab.addPage(page, "我的作品", 1, 0);
    m_tabs->tab.selectPage(0);
    // The tab is added even when the host gives no page; only the focus needs one.
    if (m_library)
        m_library->setFocus();
    m_tabs->show();

    onCommand(kCmdStart); // arms the panel: the frame covers the screen and blinks
}

void CCapListDlg::placeOnPrimary() {
    const Point at = PanelPositionOn(desktopRect(), kRightOffset, kTop);
    setGeometry(at.x, at.y, kWidth, kHeight);
}

Rect CCapListDlg::panelScreenPixels() const {
    // The monitor the panel stands on (its middle), where the user means "the whole screen".
    const std::vector<Rect> monitors = EveryScreenPixels();
    // Qt's geometry is in logical pixels and the monitor list in device pixels, so the middle is
    // converted before the lookup. If it lies on no monitor, the primary one is used.
    const std::optional<size_t> monitor = MonitorAt(monitors, DevicePixelsOf(geometry().center()));
    return monitor ? monitors[*monitor] : PrimaryScreenPixels();
}

// The name stays within the first 160 pixels, clear of the settings button at x 166.
void CCapListDlg::onPaint(QPainter& painter) {
    const TextStyle style{"微软雅黑", 18, 4, false, true, 0x83C02E, 4};
    DrawText(painter, m_displayName, style, 0, 0, 160, 40);
}

void CCapListDlg::onCommand(int id) {
    switch (id) {
    case kCmdStart:
        onStart();
        break;
    case kCmdWholeScreen:
        onWholeScreen();
        break;
    case kCmdRegion:
        onRegion();
        break;
    case kCmdMinimise:
        onMinimise();
        break;
    case kCmdClose:
        onClose();
        break;
    case kCmdSettings:
        onSettings();
        break;
    default:
        break; // Enter, Esc and the unused controls do nothing
    }
}

void CCapListDlg::UpdateStartLabel() {
    SetStartLabel(translatedText(StartButtonLabelText(m_host.Settings().hotkey)));
}

void CCapListDlg::SetStartLabel(const std::string& textUtf8) {
    m_start.setOverlayText(textUtf8);
}

// The counter is set back to the full count, so a choice made during a blink gets a whole new one.
void CCapListDlg::startBlinking() {
    blinkStartMs = tickCountMs();
    blinkCounter = kBlinkCount;
    m_blink.start(kBlinkPeriodMs);
}

// The first call places and blinks the frame and returns without recording. Later calls stop the
// blink before showing the frame, since a pending tick could hide it again.
void CCapListDlg::onStart() {
    if (!armed) {
        armed = 1;
        onWholeScreen();
        UpdateStartLabel();
        return;
    }
    m_blink.stop();
    m_host.ShowFrame();
    m_host.ShowToolbar();
    m_host.HideShareDialog();
    // When the foreground window covers the desktop, the frame leaves its chosen place for the
    // whole primary monitor, before the recording is started.
    if (m_host.ForegroundCoversDesktop())
        m_host.MoveFrame(PrimaryScreenPixels());
    m_host.StartRecording(); // hides the panel
}

// Also runs when the panel is armed. The frame is moved before it is shown, so it appears at its
// new place.
void CCapListDlg::onWholeScreen() {
    startBlinking();
    m_host.MoveFrame(panelScreenPixels());
    m_host.ShowFrame();
    m_host.PlaceToolbar();
}

void CCapListDlg::onRegion() {
    hide();
    m_host.HideFrame();
    // Let the server take both off the screen before the picker freezes a picture of it.
    QTimer::singleShot(kRegionSettleMs, this, [this] { pickRegion(); });
}

void CCapListDlg::pickRegion() {
    // A cancelled pick leaves the frame's position alone and keeps it hidden, but the panel comes
    // back either way.
    if (const std::optional<Rect> picked = m_host.PickRegion()) {
        startBlinking();
        // The frame's inside is exactly the picked rectangle.
        const Rect border = m_host.FrameBorders();
        // The border thicknesses are added outwards: a pick of 100,100 to 300,200 with borders of
        // 3 puts the frame at 97,97 to 303,203.
        m_host.MoveFrame({picked->left - border.left, picked->top - border.top,
                          picked->right + border.right, picked->bottom + border.bottom});
        m_host.ShowFrame();
    }
    ShowPanel();
}

// From 6, the ticks at 200 ms go hide, show, hide, show, hide, and the sixth hides once more and
// stops the timer after about 1.2 seconds. An even count hides and an odd one shows, except the
// last.
void CCapListDlg::blink() {
    const int c = blinkCounter--;
    if (c <= 1) {
        m_host.HideFrame();
        m_blink.stop();
    } else if (c % 2 == 1) {
        m_host.ShowFrame();
    } else {
        m_host.HideFrame();
    }
}

void CCapListDlg::onButtonPointerMove() {
    if (armed && !m_host.FrameVisible())
        m_host.ShowFrame();
}

// While a recording runs the frame stays, as it marks the region being recorded.
void CCapListDlg::onButtonPointerLeave() {
    if (armed && m_host.FrameVisible() && !m_host.Recording())
        m_host.HideFrame();
}

void CCapListDlg::onMinimise() {
    hide();
    if (armed) {
        m_host.HideFrame();
        m_host.HideToolbar();
    }
}

// The windows are hidden and the conversions stopped before CloseProgram(), which comes last.
void CCapListDlg::onClose() {
    hide();
    m_host.HideShareDialog();
    m_host.HideFrame();
    m_host.HideToolbar();
    m_host.StopConversionsAndTiles();
    m_host.CloseProgram();
}

// The label is built after the dialog returns, so it shows the length now set: a time of 15 gives
// "录制动图(15秒)".
void CCapListDlg::onSettings() {
    m_host.RunSettingsDialog();
    m_host.SetToolbarLabel("录制动图(" + std::to_string(m_host.Settings().time) + "秒)");
}

void CCapListDlg::HidePanel() {
    hide();
}

// The panel comes to the front without taking the keyboard focus from the window the user is
// working in.
void CCapListDlg::ShowPanel() {
    showWithoutActivating();
    raise();
}

// Takes the same path as the start button, so on a panel not yet armed it would arm it instead of
// recording.
void CCapListDlg::RunStartCommand() {
    onCommand(kCmdStart);
}

} // namespace vp
