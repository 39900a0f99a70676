#include "recording/ui/CCatchScreenDlg.h"

#include "platform/CaptureSources.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/ScreenPixels.h"
#include "platform/qt/Translations.h"
#include "recording/MonitorGeometry.h"
#include "recording/PickerInfoBox.h"
#include "recording/ScreenShareMessages.h"
#include "recording/StreamView.h"
#include "recording/ui/CCapScreenEdit.h"
#include "recording/ui/PortalParentOf.h"
#include "toolkit/ui/TextRenderer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vp {

namespace {

// The text box's lines; the title is painted over the first three, which stay empty. The box
// does not wrap: each translation breaks its own lines to fit.
constexpr const char* kColourPrefix = VP_TRANSLATE_NOOP("Recording", "\n\n\n ·当前像素RGB ");
constexpr const char* kNoRectangleText = VP_TRANSLATE_NOOP(
    "Recording", "\n ·按下鼠标左键不放选择截取\n 范围\n\n ·按ESC键或鼠标右键退出");
constexpr const char* kDrawingText =
    VP_TRANSLATE_NOOP("Recording", "\n ·松开鼠标左键确定截取范围\n\n ·按ESC键退出");
constexpr const char* kAdjustingText = VP_TRANSLATE_NOOP(
    "Recording",
    "\n ·用鼠标左键调整截取范围的\n 大小和位置\n\n ·截取范围内双击鼠标左键保\n 存区域，结束操作\n\n"
    " ·点击鼠标右键重新选择");

// The colour line up to its triple, in the program's language.
std::string colourPrefix() {
    return translatedText("Recording", kColourPrefix);
}

constexpr Rect kNoRectangle{-1, -1, -1, -1};
constexpr int kSelectionCursor = 129;
constexpr int kIcon = 128;

DialogTemplate pickerTemplate() {
    DialogTemplate t;
    t.id = CCatchScreenDlg::kTemplateId;
    t.width = 800;
    t.height = 600;
    t.title = translatedText("Recording", "选择录像区域");
    t.controls = {
        {CCatchScreenDlg::kIdTextBox, ControlKind::Static, "", Rect::fromSize(0, 0, 172, 232)}};
    return t;
}

constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
// The frozen screen lies exactly over the screen. A window manager that places windows itself
// would also take a full-screen program's full screen away to give it to the picker (sway's), and
// leave that program in a smaller window, shifted from where the picture showed it.
Qt::WindowFlags pickerWindowFlags() {
    return WindowsBypassWindowManager() ? kWindowFlags | Qt::X11BypassWindowManagerHint
                                        : kWindowFlags;
}
// A native Wayland window can neither cover the screen over other windows nor place itself: the
// picture is shown in a normal window, which the desktop places and the user may resize.
constexpr Qt::WindowFlags kNormalWindowFlags =
    Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint;
// Around the picture where the window's shape is not the stream's.
constexpr QRgb kAroundThePicture = 0x303030;

// The windows are native Wayland windows (no XWayland, or the user's own choice) and the screen
// comes from the desktop's screen cast: the picker is then a normal window.
bool PickerInAWindow(const DesktopSession& desktop) {
    return desktop.nativeWaylandWindows() && desktop.capture == CaptureBackend::Portal;
}

// A picture over `pixels`, whose rows are turned over in place to come top row first.
QImage ImageOfBottomUpRows(std::vector<uint8_t>& pixels, int width, int height) {
    // The grabber's rows come bottom-up in blue, green, red, 255 order: Format_RGB32's own bytes.
    const size_t rowBytes = size_t(width) * 4;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + ptrdiff_t(top * rowBytes),
                         pixels.begin() + ptrdiff_t((top + 1) * rowBytes),
                         pixels.begin() + ptrdiff_t(bottom * rowBytes));
    }
    return QImage(pixels.data(), width, height, qsizetype(rowBytes), QImage::Format_RGB32);
}

// The part of the picker's screen that lies on the recorded screen, top row first, as a picture
// over `pixels`. Its rows are turned over in place: fresh memory is what a grab of the whole screen
// costs most, so no second copy is made. A grab that fails (no X display, a refused screen-cast)
// leaves a null picture, shown as black. The source is closed again at once, so a screen-cast
// session is not left open while the user picks.
QImage grabScreen(const DesktopSession& desktop, const Rect& screen, std::vector<uint8_t>& pixels,
                  std::string& problem) {
    CaptureSourceOptions options;
    options.tokenPath = kScreenCastTokenFile; // in the data folder, the current directory
    // The sharing dialog is tied to the window the user asked from (the panel, normally).
    options.parentWindow = PortalParentOf(QApplication::activeWindow(), desktop);
    const CaptureBackend backend = desktop.capture;
    std::unique_ptr<CaptureSource> source = MakeCaptureSource(backend, options, nullptr);
    CaptureRequest request{screen, 1, {}};
    // Under XWayland the screen is X pixels; the stream's first picture is the monitor's pixels,
    // the very ones a recording of the picked rectangle takes.
    const bool xwayland = desktop.portalUnderXWayland();
    if (xwayland)
        request.x11Screens = EveryScreenPixels();
    const bool wholeStream = PickerInAWindow(desktop);
    if (wholeStream)
        request.region = {}; // the whole shared monitor, in the stream's own pixels
    std::string reason;
    if ((screen.isEmpty() && !wholeStream) || source == nullptr ||
        !source->open(request, &reason) || !source->grab(pixels)) {
        if (backend == CaptureBackend::Portal) // the user is told why there is no picture
            problem = translatedText(
                "Recording", ScreenShareProblemText(source != nullptr ? source->problem()
                                                                      : CaptureProblem::NoPortal));
        pixels.clear();
        return {};
    }
    if (xwayland || wholeStream) {
        // The picture is the screen's part of the stream, at the stream's scale: shown scaled
        // onto the screen's X pixels, or fitted into the picker's window.
        const Rect got = source->region();
        source.reset();
        return ImageOfBottomUpRows(pixels, got.width(), got.height());
    }
    const Rect all = source->screen();
    source.reset();
    const Rect r{std::max(screen.left, all.left), std::max(screen.top, all.top),
                 std::min(screen.right, all.right), std::min(screen.bottom, all.bottom)};
    if (r.isEmpty()) {
        pixels.clear();
        return {};
    }
    if (r != screen) {
        // Only what lies on the recorded screen is shown: keep those rows and columns, in place.
        const size_t from = size_t(screen.width()) * 4, to = size_t(r.width()) * 4;
        const size_t left = size_t(r.left - screen.left) * 4;
        for (int y = 0; y < r.height(); ++y) {
            const size_t row = size_t(screen.bottom - r.bottom + y); // bottom-up rows
            std::memmove(pixels.data() + size_t(y) * to, pixels.data() + row * from + left, to);
        }
        pixels.resize(to * size_t(r.height()));
    }
    return ImageOfBottomUpRows(pixels, r.width(), r.height());
}

// What the picker covers, in X pixels. The X server's root window is one picture of every
// monitor, so the picker spans them all and a region may lie on any or across them; the
// desktop's screen cast shares one monitor, the primary.
Rect PickerScreen(const DesktopSession& desktop) {
    if (desktop.capture == CaptureBackend::Portal)
        return PrimaryScreenPixels();
    return MonitorsBounds(EveryScreenPixels());
}

} // namespace

CCatchScreenDlg::CCatchScreenDlg(const DesktopSession& desktop, QWidget* parent)
    : Dialog(pickerTemplate(), parent,
             PickerInAWindow(desktop) ? kNormalWindowFlags : pickerWindowFlags()),
      m_screen(PickerScreen(desktop)), m_ratio(PrimaryScreenPixelRatio()),
      m_selectionCursor(loadCursorResource(kSelectionCursor)) {
    m_frozen = grabScreen(desktop, m_screen, m_frozenPixels, m_grabProblem);
    if (PickerInAWindow(desktop)) {
        // Everything is in the stream's pixels from here on: the picture, the rectangle, the
        // result, which the recording takes as they are.
        m_fitted = true;
        m_screen = Rect::fromSize(0, 0, m_frozen.width(), m_frozen.height());
        m_ratio = 1;
    }
}

CCatchScreenDlg::CCatchScreenDlg(QImage frozenScreen, QWidget* parent)
    : Dialog(pickerTemplate(), parent, pickerWindowFlags()),
      m_screen(MonitorsBounds(EveryScreenPixels())), m_ratio(PrimaryScreenPixelRatio()),
      m_frozen(std::move(frozenScreen)), m_selectionCursor(loadCursorResource(kSelectionCursor)) {
    if (m_frozen.format() != QImage::Format_RGB32 && !m_frozen.isNull()) {
        m_frozen.convertTo(QImage::Format_RGB32);
    }
    m_frozen.setDevicePixelRatio(1); // painted in X pixels, one to one
}

CCatchScreenDlg::~CCatchScreenDlg() = default;

void CCatchScreenDlg::onInitDialog() {
    setAttribute(Qt::WA_OpaquePaintEvent); // the frozen screen covers everything
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (m_fitted) {
        // As large as the desktop lets a window be: the picture loses the least there.
        setWindowState(Qt::WindowMaximized);
    } else {
        setGeometry(LogicalOf(m_screen));
        // A window manager makes a full-screen window cover one monitor; over several the
        // frameless topmost window keeps the geometry that spans them.
        if (QGuiApplication::screens().size() < 2)
            setWindowState(Qt::WindowFullScreen);
    }

    // The selection is recorded: it never reaches past the screen's pixels.
    m_tracker.setBounds(Rect::fromSize(0, 0, m_screen.width(), m_screen.height()));

    m_textBox = new CCapScreenEdit(this);
    bindControl(kIdTextBox, m_textBox);
    // On the primary monitor, where the user's eyes start.
    QRect monitor = rect();
    if (!m_fitted) {
        const QRect window = LogicalOf(m_screen);
        const QRect primary = LogicalOf(PrimaryScreenPixels()).intersected(window);
        monitor = primary.isEmpty() ? QRect(QPoint(0, 0), window.size())
                                    : primary.translated(-window.topLeft());
    }
    m_textBox->setMonitor(monitor);
    m_textBox->move(monitor.topLeft() + QPoint(10, 10));
    if (!m_fitted) {
        const Point pointer = DevicePixelsOfPointer(QCursor::pos());
        m_pointer = {pointer.x - m_screen.left, pointer.y - m_screen.top};
    }
    refreshText();

    setWindowIcon(loadIconResource(kIcon));
    setCursor(m_selectionCursor);
}

StreamView CCatchScreenDlg::streamView() const {
    return FitStreamIntoView(m_screen.width(), m_screen.height(), width(), height());
}

Point CCatchScreenDlg::screenPoint(const QMouseEvent* event) const {
    if (m_fitted)
        return StreamPointOfView(streamView(), event->position().x(), event->position().y());
    const Point device = DevicePixelsOfPointer(event->globalPosition());
    return {device.x - m_screen.left, device.y - m_screen.top};
}

QRgb CCatchScreenDlg::pixelAt(Point point) const {
    if (!m_frozen.isNull() && m_frozen.size() != QSize(m_screen.width(), m_screen.height())) {
        // A stream picture at another scale than the screen's X pixels.
        point = {int(int64_t(point.x) * m_frozen.width() / std::max(1, m_screen.width())),
                 int(int64_t(point.y) * m_frozen.height() / std::max(1, m_screen.height()))};
    }
    if (point.x < 0 || point.y < 0 || point.x >= m_frozen.width() || point.y >= m_frozen.height()) {
        return 0;
    }
    return m_frozen.pixel(point.x, point.y);
}

std::string CCatchScreenDlg::colourTriple(Point point) const {
    const QRgb rgb = pixelAt(point);
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", qRed(rgb), qGreen(rgb), qBlue(rgb));
    return text;
}

void CCatchScreenDlg::refreshText() {
    if (!m_textBox) {
        return;
    }
    const char* instructions = m_drawing     ? kDrawingText
                               : m_selection ? kAdjustingText
                                             : kNoRectangleText;
    m_shownTriple = colourTriple(m_pointer);
    m_textBox->setText(colourPrefix() + m_shownTriple + "\n" +
                       translatedText("Recording", instructions));
}

void CCatchScreenDlg::showColour(Point point) {
    const std::string triple = colourTriple(point);
    if (m_textBox && triple != m_shownTriple) {
        m_shownTriple = triple;
        // Moves rewrite only the triple, from its start to the end of its line.
        m_textBox->replaceToLineEnd(int(QString::fromStdString(colourPrefix()).size()), triple);
    }
}

void CCatchScreenDlg::updateCursor(Point point) {
    if (m_tracker.isTracking()) {
        setCursor(m_tracker.cursorOf(m_tracker.trackedHit()));
        return;
    }
    const std::optional<QCursor> over =
        m_selection && !m_drawing ? m_tracker.cursorAt(point) : std::nullopt;
    setCursor(over ? *over : m_selectionCursor);
}

void CCatchScreenDlg::invalidate() {
    // The text box keeps its picture: only the screen around it changes.
    QRegion region(rect());
    if (m_textBox) {
        region -= QRegion(m_textBox->geometry());
    }
    update(region);
}

void CCatchScreenDlg::removeRectangle() {
    m_selection = false;
    m_drawing = false;
    m_tracker.endTrack();
    m_tracker.setRect(kNoRectangle);
    refreshText();
    invalidate();
}

void CCatchScreenDlg::mousePressEvent(QMouseEvent* event) {
    const Point p = screenPoint(event);
    m_pointer = p;
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Without a rectangle the tracker's leftover rectangle is not hit anywhere.
    const TrackerHit hit = m_selection ? m_tracker.hitTest(p) : TrackerHit::Nothing;
    if (hit == TrackerHit::Nothing) {
        if (!m_selection) {
            m_start = p;
            m_drawing = true;
            m_selection = true;
            m_tracker.setRect(ShiftedWithin({p.x, p.y, p.x + 4, p.y + 4}, m_tracker.bounds()));
            m_buttonDown = true;
            refreshText();
            invalidate();
        }
        return;
    }
    m_buttonDown = true;
    m_tracker.beginTrack(hit, p);
    updateCursor(p);
    invalidate();
}

void CCatchScreenDlg::mouseMoveEvent(QMouseEvent* event) {
    const Point p = screenPoint(event);
    m_pointer = p;
    if (m_drawing) {
        m_tracker.setRect(
            ClampedWithin({m_start.x + 4, m_start.y + 4, p.x, p.y}, m_tracker.bounds()));
        invalidate();
    } else if (m_tracker.isTracking()) {
        m_tracker.trackTo(p);
        invalidate();
    }
    if (m_textBox && m_textBox->geometry().contains(event->position().toPoint())) {
        m_textBox->jump();
    }
    showColour(p);
    updateCursor(p);
}

void CCatchScreenDlg::mouseReleaseEvent(QMouseEvent* event) {
    const Point p = screenPoint(event);
    m_pointer = p;
    if (event->button() == Qt::RightButton) {
        if (m_selection) {
            removeRectangle();
        } else {
            endDialog(kIdCancel);
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_buttonDown = false;
    m_drawing = false;
    m_tracker.endTrack();
    refreshText();
    updateCursor(p);
    invalidate();
}

void CCatchScreenDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click only ever accepts; it starts nothing.
    const Point p = screenPoint(event);
    if (event->button() != Qt::LeftButton || !m_selection ||
        m_tracker.hitTest(p) != TrackerHit::Inside) {
        return;
    }
    const Rect picked = NormalizedRect(m_tracker.rect());
    resultRect = {picked.left + m_screen.left, picked.top + m_screen.top,
                  picked.right + m_screen.left, picked.bottom + m_screen.top};
    m_selection = false;
    m_tracker.endTrack();
    m_tracker.setRect(kNoRectangle);
    done = true;
    endDialog(kIdOk);
}

void CCatchScreenDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        return; // Enter accepts nothing: only a double click inside does
    }
    if (m_selection) {
        removeRectangle();
    } else {
        endDialog(kIdCancel);
    }
}

void CCatchScreenDlg::onCommand(int id) {
    // Closing the window (the window manager's close) cancels; there is no OK button.
    if (id == kIdCancel) {
        endDialog(kIdCancel);
    }
}

QFont CCatchScreenDlg::infoBoxFont() const {
    // 9 points at the desktop's resolution, in X pixels since the box is painted in them.
    QFont font = TextFont(kCjkSansFace, 12, false);
    const double ratio = m_fitted ? 1 / streamView().scale : m_ratio;
    font.setPixelSize(std::max(1, int(std::lround(9.0 * logicalDpiY() / 72.0 * ratio))));
    return font;
}

Rect CCatchScreenDlg::infoBoxRect() const {
    if (!m_buttonDown || !m_selection) {
        return {};
    }
    const QFontMetrics metrics(infoBoxFont());
    int widest = 0;
    for (const char* caption : kInfoBoxCaptions)
        widest =
            std::max(widest, metrics.horizontalAdvance(QString::fromStdString(
                                 translatedText("Recording", caption) + kInfoBoxCaptionMargin)));
    return InfoBoxRect(m_pointer, widest, metrics.lineSpacing(), m_screen.width());
}

void CCatchScreenDlg::drawInfoBox(QPainter& painter) const {
    const Rect box = infoBoxRect();
    if (box.isEmpty()) {
        return;
    }
    const QFont font = infoBoxFont();
    const int lineHeight = QFontMetrics(font).lineSpacing();
    // A hollow one-pixel frame in the default black pen, then black text on no background.
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(box.left, box.top, box.width() - 1, box.height() - 1));
    painter.setFont(font);
    const Point shown{m_pointer.x + m_screen.left, m_pointer.y + m_screen.top};
    Rect rectangle = m_tracker.rect();
    rectangle = {rectangle.left + m_screen.left, rectangle.top + m_screen.top,
                 rectangle.right + m_screen.left, rectangle.bottom + m_screen.top};
    const auto lines = InfoBoxLines(rectangle, shown);
    for (int i = 0; i < 6; ++i) {
        const QRect line(box.left, box.top + 2 + i * lineHeight, box.width(), lineHeight);
        // The captions are the even lines; the numbers read the same in every language.
        const std::string text =
            i % 2 == 0 ? translatedText("Recording", lines[i].c_str()) : lines[i];
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(text));
    }
}

void CCatchScreenDlg::onPaint(QPainter& painter) {
    painter.save();
    if (m_fitted) {
        const StreamView view = streamView();
        painter.fillRect(rect(), QColor(kAroundThePicture));
        painter.translate(view.left, view.top);
        painter.scale(view.scale, view.scale); // the stream's pixels from here on
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, m_screen.width(), m_screen.height()), m_frozen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    } else {
        painter.scale(1 / m_ratio, 1 / m_ratio); // X pixels from here on
        if (m_frozen.isNull()) {
            painter.fillRect(QRect(0, 0, m_screen.width(), m_screen.height()), Qt::black);
        } else if (m_frozen.size() == QSize(m_screen.width(), m_screen.height())) {
            painter.drawImage(0, 0, m_frozen);
        } else {
            painter.drawImage(QRect(0, 0, m_screen.width(), m_screen.height()), m_frozen);
        }
    }
    if (m_buttonDown && m_selection) {
        drawInfoBox(painter);
    }
    if (m_selection) {
        m_tracker.draw(painter);
    }
    painter.restore();
}

} // namespace vp
