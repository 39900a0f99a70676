/*
 * Lets the user pick the frames of a work to keep, and hands that choice to the host to be saved.
 * A TrimFrameSource decodes the work on its own thread and posts a queued call to sourceChanged,
 * which fills m_marks from the frame delays once they are known. Keys and the mouse then change
 * m_marks and finish with marksChanged (what is kept changed) or showFrame (the current frame or
 * selection changed). Both ask for a repaint, and painting reads the marks and the source's
 * pictures afresh. The scroll bar's value, copied into m_scroll, links frame numbers to window
 * positions for painting and hit testing alike.
 */
#include "library/ui/CTrimDlg.h"

#include "library/TrimFrameSource.h"
#include "library/WorkFiles.h"
#include "library/ui/BesideOwner.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/qt/Translations.h"
#include "toolkit/ui/CNanoWnd.h"
#include "toolkit/ui/CSelectButton.h"
#include "toolkit/ui/TextRenderer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

namespace vp {

namespace {

constexpr int kScrollBarTop = CTrimDlg::kStripTop + CTrimDlg::kStripHeight + 4;
constexpr int kScrollBarHeight = 12;
constexpr int kPictureTop = CTrimDlg::kStripTop + 12; // below the handles' grips
constexpr int kTimeTop = kPictureTop + CTrimDlg::kStripPictureHeight + 4;
constexpr int kGripHeight = 10;
constexpr int kHandleReach = 8; // how far from a handle a press still takes it

constexpr uint32_t kStripFill = 0x1C1C1C;
constexpr uint32_t kPreviewFill = 0x1C1C1C;
constexpr uint32_t kEmptyCell = 0x3A3A3A;
constexpr uint32_t kAccent = 0x83C02E; // the selected buttons' text
constexpr uint32_t kHandle = 0xF0A030;
constexpr uint32_t kDropCross = 0xE04040;
constexpr uint32_t kTimeText = 0xC8C8C8;
constexpr uint32_t kDimText = 0x707070;

// Takes 0xRRGGBB: 0x83C02E gives 131, 192, 46, the green that the scroll bar's style sheet spells
// out for its hovered handle.
QColor rgb(uint32_t colour, int alpha = 255) {
    return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, alpha);
}

// Cuts to hundredths rather than rounding: 1239 ms gives 1 and 239 / 10 = 23, so "1.23".
std::string seconds(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000 / 10));
    return text;
}

Rect at(int left, int top, int width, int height) {
    return Rect::fromSize(left, top, width, height);
}

// Only the fixed texts are set here. The info label starts empty because marksChanged writes it
// whenever the marks change.
DialogTemplate trimTemplate() {
    using C = CTrimDlg;
    DialogTemplate t{
        C::kTemplateId, C::kClientWidth, C::kClientHeight, translatedText("Library", "剪辑"), {}};
    t.controls = {
        {C::kInfoLabel, ControlKind::Label, "", at(C::kPreviewLeft, 320, C::kPreviewWidth, 24)},
        {C::kHintLabel, ControlKind::Label,
         translatedText(
             "Library",
             "单击选帧，Shift+单击选一段，Delete 删除/恢复，I/O 设起点/终点，空格 播放/暂停"),
         at(C::kStripLeft, 488, 520, 20)},
        {C::kSaveButton, ControlKind::Button, translatedText("Library", "保存"),
         at(C::kSaveLeft, C::kSaveTop, C::kSaveWidth, C::kSaveHeight)},
        {C::kSaveAsNewButton, ControlKind::Button, translatedText("Library", "另存为新作品"),
         at(C::kSaveAsNewLeft, C::kSaveAsNewTop, C::kSaveAsNewWidth, C::kSaveAsNewHeight)},
        {kIdCancel, ControlKind::Button, translatedText("Library", "取消"),
         at(C::kCancelLeft, C::kCancelTop, C::kCancelWidth, C::kCancelHeight)},
    };
    return t;
}

} // namespace

CTrimDlg::CTrimDlg(TrimHost& host, std::string workName, QWidget* owner)
    : Dialog(trimTemplate(), owner), m_host(host), m_workName(std::move(workName)),
      m_playTimer([this] { playTick(); }) {
    // The window deletes itself once closed, so it has to live on the heap, and a pointer kept to
    // it must be one that notices its end.
    setAttribute(Qt::WA_DeleteOnClose);
    setEraseColour(kDarkBackground);
    setFocusPolicy(Qt::StrongFocus);
    setOwner(owner);
}

CTrimDlg::~CTrimDlg() {
    // A sourceChanged call still queued at this point does no harm: Qt drops the calls queued for
    // an object when that object is destroyed.
    m_source.reset(); // joins the decoding thread before the members it posts to go
}

// The first call builds the window; a later one only brings it to the front. The focus goes to the
// window itself, since the shortcuts are handled in its keyPressEvent.
void CTrimDlg::Open() {
    if (!isCreated())
        create();
    show();
    raise();
    activateWindow();
    setFocus();
}

// The controls come first because marksChanged writes to the buttons and the info label, and the
// decoding starts last because sourceChanged uses the scroll bar as well.
void CTrimDlg::onInitDialog() {
    setText(translatedText(
        ShownText{"Library", VP_TRANSLATE_NOOP("Library", "剪辑 - %1"), {m_workName}}));
    setFixedSize(kClientWidth, kClientHeight);

    const QImage sheet = loadPngResource(CSelectButton::kSpritePng);
    for (int id : {kSaveButton, kSaveAsNewButton, kIdCancel}) {
        auto button = std::make_unique<CSelectButton>();
        button->attach(*this, id, sheet);
        // A button that took the focus on a click would also take the keys after it, and Space
        // would press the button instead of playing. The labels and the scroll bar refuse the
        // focus too.
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons.push_back(std::move(button));
    }
    for (int id : {kInfoLabel, kHintLabel}) {
        auto label = std::make_unique<CNanoWnd>();
        label->attachAsLabel(*this, id, "");
        label->bar.fillColour = kDarkBackground;
        label->bar.textStyle.alignment = 3; // middle, left
        label->setFocusPolicy(Qt::NoFocus);
        // m_info only points at the label; m_labels owns it. The hint's text never changes, so no
        // pointer to it is kept.
        if (id == kHintLabel)
            label->bar.textColour = 0x909090;
        else
            m_info = label.get();
        m_labels.push_back(std::move(label));
    }

    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setGeometry(kStripLeft, kScrollBarTop, kStripWidth, kScrollBarHeight);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->setStyleSheet(
        "QScrollBar:horizontal { background: rgb(28, 28, 28); height: 12px; margin: 0; }"
        "QScrollBar::handle:horizontal { background: rgb(96, 96, 96); min-width: 32px;"
        " border-radius: 4px; margin: 2px; }"
        "QScrollBar::handle:horizontal:hover { background: rgb(131, 192, 46); }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    // Nothing can scroll until the number of frames is known; sourceChanged then sets the real
    // range.
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setSingleStep(kCellWidth);
    m_scrollBar->setPageStep(kStripWidth);
    // This is how m_scroll follows the bar. Code that wants to scroll calls setValue, which holds
    // the value within the range and updates m_scroll before it returns.
    QObject::connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_scroll = value;
        update();
    });

    // The library's tiles stay in view while the trim converts.
    MoveBesideOwner(*this, owner(), kClientWidth, kClientHeight);

    // With no frames and no source yet, this puts the "reading" text on the info label.
    marksChanged();
    TrimFrameSource::Boxes boxes;
    boxes.preview = QSize(kPreviewWidth, kPreviewHeight);
    boxes.strip = QSize(kStripPictureWidth, kStripPictureHeight);
    // The callback may run before this assignment is done. sourceChanged can still use m_source
    // without a check, because its queued call waits for the event loop.
    m_source = std::make_unique<TrimFrameSource>(
        GifPathOfWork(m_workName), ClipPathOfWork(m_workName), boxes, [this] {
            // Called on the decoding thread: one queued call at a time reaches the window.
            if (!m_changePosted.exchange(true))
                QMetaObject::invokeMethod(
                    this, [this] { sourceChanged(); }, Qt::QueuedConnection);
        });
}

// Frames with an index below this count are taken as ready to show; playback waits at the first
// one that is not.
int32_t CTrimDlg::decodedCount() const {
    return m_source ? m_source->decodedCount() : 0;
}

void CTrimDlg::sourceChanged() {
    // Cleared before the source is read: a change that comes during this call then posts another
    // one, where clearing it at the end could lose that change.
    m_changePosted = false;
    // The marks are filled once. Later calls, made as more frames are decoded, find a frame count
    // above zero and leave the user's range and dropped frames alone.
    if (m_marks.frameCount() == 0 && m_source->loaded()) {
        m_marks.reset(m_source->delays());
        // The furthest scroll puts the last cell against the strip's right edge. When all cells
        // fit, the difference is negative and the range stays 0.
        m_scrollBar->setRange(0, std::max(0, m_marks.frameCount() * kCellWidth - kStripWidth));
        marksChanged();
        // Space may have been pressed before the frames were known. playTick then stopped its
        // timer for want of a kept frame but left m_playing set, so playback starts here.
        if (m_playing)
            m_playTimer.start(10);
    }
    if (!m_source->failure().empty())
        m_info->setOverlayText(
            translatedText(ShownText{"Library",
                                     VP_TRANSLATE_NOOP("Library", "无法读取这个作品：%1"),
                                     {m_source->failure()}}));
    update();
}

// The range ends where the frame after the last one would start. With frames of 100 ms each, start
// 2 and end 4 read as 0.20 - 0.50, because frame 4 is included.
std::string CTrimDlg::infoText() const {
    if (m_marks.frameCount() == 0)
        return m_source && !m_source->failure().empty() ? ""
                                                        : translatedText("Library", "正在读取……");
    return translatedText(ShownText{
        "Library",
        VP_TRANSLATE_NOOP("Library", "范围 %1 - %2 秒　　保留 %3 / %4 帧　　时长 %5 秒"),
        {seconds(m_marks.startMsOf(m_marks.start())), seconds(m_marks.startMsOf(m_marks.end() + 1)),
         std::to_string(m_marks.kept().size()), std::to_string(m_marks.frameCount()),
         seconds(m_marks.keptDurationMs())}});
}

// To be called after a change to the range or the dropped frames, since the save buttons and the
// info line depend on them. A change of the current frame or the selection needs only showFrame.
void CTrimDlg::marksChanged() {
    const bool enabled = canSave();
    for (const auto& button : m_buttons)
        if (button->controlId != kIdCancel && button->bar.enabled != enabled) {
            // Cancel is left out, so the window can be left by its button even when there is
            // nothing to save.
            button->bar.enabled = enabled;
            button->bar.update();
        }
    // Once reading has failed, the label keeps the failure that sourceChanged put there.
    if (m_info != nullptr && !(m_source && !m_source->failure().empty()))
        m_info->setOverlayText(infoText());
    update();
}

// Gives -1 when there is nothing to show. While playing it is the playing frame, except before the
// first tick has chosen one (m_playFrame is -1), when the current frame stays in view.
int32_t CTrimDlg::previewFrame() const {
    if (m_marks.frameCount() == 0)
        return -1;
    return m_playing && m_playFrame >= 0 ? m_playFrame : m_marks.current();
}

// Relies on kept() being in ascending order. With 2, 3 and 7 kept, 3 leads to 7, 7 goes round to
// 2, and -1 gives 2, which is how playback starts at the first kept frame.
int32_t CTrimDlg::nextKept(int32_t after) const {
    const auto& kept = m_marks.kept();
    if (kept.empty())
        return -1;
    for (const KeptFrame& frame : kept)
        if (frame.index > after)
            return frame.index;
    return kept.front().index; // round again
}

void CTrimDlg::playTick() {
    if (!m_playing || !m_marks.anyKept()) {
        m_playTimer.stop();
        return;
    }
    // The next kept frame after the one shown: the range may have changed meanwhile.
    const int32_t next = nextKept(m_playFrame);
    // m_playFrame is left as it is, so the next tick looks for the same frame again and the
    // picture shown stays up meanwhile.
    if (next >= decodedCount()) {
        m_playTimer.start(20); // waits for the frame to be decoded
        return;
    }
    m_playFrame = next;
    // Each frame sets the wait until the next tick. A delay of 0 is raised to 10, which keeps the
    // ticks from following each other without a pause.
    m_playTimer.start(std::max(m_marks.delays()[size_t(next)], 10));
    // The strip does not mark the playing frame, so only the preview is repainted.
    update(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight);
}

void CTrimDlg::setPlaying(bool on) {
    m_playing = on;
    if (on) {
        // From the current frame when it is kept, else from the first kept one.
        m_playFrame = m_marks.isKept(m_marks.current()) ? m_marks.current() : -1;
        // A current frame that is ready stays up for its own delay before the first tick moves on;
        // otherwise the first tick comes almost at once.
        if (m_playFrame >= 0 && m_playFrame < decodedCount())
            m_playTimer.start(std::max(m_marks.delays()[size_t(m_playFrame)], 10));
        else
            m_playTimer.start(10);
    } else {
        m_playTimer.stop();
    }
    update();
}

// Playing has to stop, or previewFrame would go on giving the playing frame. The index is used
// only for scrolling: the caller must have made it current in m_marks first.
void CTrimDlg::showFrame(int32_t index) {
    if (m_playing)
        setPlaying(false);
    scrollToFrame(index);
    update();
}

void CTrimDlg::moveCurrent(int32_t index, bool extend) {
    m_marks.setCurrent(index, extend);
    // Shows the frame the marks settled on, not the index asked for, which is -1 for Left on frame
    // 0 and the frame count for Right on the last.
    showFrame(m_marks.current());
}

// Gives a window coordinate, which lies outside the strip for a cell scrolled out of view. frameAt
// goes the other way.
int CTrimDlg::cellLeft(int32_t index) const {
    return kStripLeft + index * kCellWidth - m_scroll;
}

// The clamp lets a drag outside the strip still name a frame, the first or the last at the
// extremes. Without frames the result is 0, so callers check the count first.
int32_t CTrimDlg::frameAt(int x) const {
    const int32_t index = (x - kStripLeft + m_scroll) / kCellWidth;
    return std::clamp(index, 0, std::max(0, m_marks.frameCount() - 1));
}

QPoint CTrimDlg::cellCentre(int32_t index) const {
    return QPoint(cellLeft(index) + kCellWidth / 2, kPictureTop + kStripPictureHeight / 2);
}

// This point and endHandlePoint lie on the 3-pixel lines that paintStrip draws, halfway down the
// grip, so a press there takes the handle. They must move along with that drawing.
QPoint CTrimDlg::startHandlePoint() const {
    return QPoint(cellLeft(m_marks.start()) + 1, kStripTop + kGripHeight / 2);
}

QPoint CTrimDlg::endHandlePoint() const {
    return QPoint(cellLeft(m_marks.end()) + kCellWidth - 2, kStripTop + kGripHeight / 2);
}

// Scrolls no further than needed to show the whole cell, and not at all when it is already in
// view. Positions here count from the first frame's left edge, as the bar's value does.
void CTrimDlg::scrollToFrame(int32_t index) {
    if (m_scrollBar == nullptr)
        return;
    const int left = index * kCellWidth, right = left + kCellWidth;
    if (left < m_scroll)
        m_scrollBar->setValue(left);
    else if (right > m_scroll + kStripWidth)
        m_scrollBar->setValue(right - kStripWidth);
}

void CTrimDlg::save(TrimTarget target) {
    // Ctrl+S comes here without passing the buttons, so their disabled state alone would not stop
    // it.
    if (!canSave())
        return;
    // The request is handed over before close, which sets the window's deletion, and the marks
    // with it, in motion.
    m_host.SaveTrim(m_workName, m_marks.request(), target);
    close();
}

void CTrimDlg::onCommand(int id) {
    if (id == kSaveButton)
        save(TrimTarget::SameWork);
    else if (id == kSaveAsNewButton)
        save(TrimTarget::NewWork);
    else if (id == kIdCancel)
        close();
    // Enter (kIdOk) does nothing: saving is a button or Ctrl+S.
}

void CTrimDlg::closeEvent(QCloseEvent* event) {
    m_playTimer.stop();
    // Only asks the thread to stop, without waiting, so it can wind down while the window is still
    // being closed.
    if (m_source)
        m_source->requestStop(); // the destructor waits for the frame at hand
    event->accept();             // deleted on close
}

void CTrimDlg::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int32_t last = m_marks.frameCount() - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        moveCurrent(m_marks.current() - 1, shift);
        break;
    case Qt::Key_Right:
        moveCurrent(m_marks.current() + 1, shift);
        break;
    case Qt::Key_Home:
        moveCurrent(0, shift);
        break;
    case Qt::Key_End:
        moveCurrent(last, shift);
        break;
    case Qt::Key_I:
        m_marks.setStart(m_marks.current());
        marksChanged();
        break;
    case Qt::Key_O:
        m_marks.setEnd(m_marks.current());
        marksChanged();
        break;
    case Qt::Key_Delete:
        m_marks.toggleDropSelected();
        marksChanged();
        break;
    case Qt::Key_Space:
        setPlaying(!m_playing);
        break;
    // S without Ctrl is taken here too and does nothing.
    case Qt::Key_S:
        if (event->modifiers() & Qt::ControlModifier)
            save(TrimTarget::SameWork);
        break;
    default:
        Dialog::keyPressEvent(event); // Esc closes
        return;
    }
    event->accept();
}

void CTrimDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const bool inStrip = p.x() >= kStripLeft && p.x() < kStripLeft + kStripWidth &&
                         p.y() >= kStripTop && p.y() < kStripTop + kStripHeight;
    // Before the frames are known there are no cells or handles to hit, so the press goes to the
    // base class.
    if (event->button() != Qt::LeftButton || !inStrip || m_marks.frameCount() == 0) {
        Dialog::mousePressEvent(event);
        return;
    }
    setFocus();
    const int startX = cellLeft(m_marks.start());
    const int endX = cellLeft(m_marks.end()) + kCellWidth;
    // A handle can be taken anywhere along the strip's height, not just at its grip. The end is
    // tested first, so it wins where both are in reach. Taking a handle changes neither the
    // current frame nor the selection.
    if (std::abs(p.x() - endX) <= kHandleReach) {
        m_drag = Drag::End;
    } else if (std::abs(p.x() - startX) <= kHandleReach) {
        m_drag = Drag::Start;
    } else {
        m_drag = Drag::Select;
        const int32_t index = frameAt(p.x());
        if (event->modifiers() & Qt::ShiftModifier)
            m_marks.shiftClick(index);
        else
            m_marks.click(index);
        // Choosing a frame stops playback, so that the preview shows the frame clicked.
        showFrame(m_marks.current());
    }
    event->accept();
}

void CTrimDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag == Drag::None) {
        Dialog::mouseMoveEvent(event);
        return;
    }
    // The scrolling comes before the border is worked out: setValue updates m_scroll at once, and
    // the border then fits the cells as they will be painted.
    const int x = event->position().toPoint().x();
    // Dragged past an end of the strip: the strip scrolls along with each move.
    if (x < kStripLeft)
        m_scrollBar->setValue(m_scroll - kCellWidth / 4);
    else if (x >= kStripLeft + kStripWidth)
        m_scrollBar->setValue(m_scroll + kCellWidth / 4);
    // A handle sits on the border between cells: it goes to the border nearest the pointer.
    const int32_t border = std::clamp((x - kStripLeft + m_scroll + kCellWidth / 2) / kCellWidth, 0,
                                      m_marks.frameCount());
    // Border 5 lies between frames 4 and 5: the start handle there makes 5 the first frame, the
    // end handle makes 4 the last. At the extremes setStart is given the frame count and setEnd is
    // given -1.
    if (m_drag == Drag::Start) {
        m_marks.setStart(border);
        marksChanged();
    } else if (m_drag == Drag::End) {
        m_marks.setEnd(border - 1);
        marksChanged();
    } else {
        // Extends the selection to the frame under the pointer, as Shift with an arrow key does.
        m_marks.setCurrent(frameAt(x), true);
        showFrame(m_marks.current());
    }
    event->accept();
}

void CTrimDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (m_drag == Drag::None) {
        Dialog::mouseReleaseEvent(event);
        return;
    }
    // The marks were already brought up to date by each move, so nothing is left to apply.
    m_drag = Drag::None;
    event->accept();
}

void CTrimDlg::wheelEvent(QWheelEvent* event) {
    if (m_scrollBar == nullptr)
        return;
    const QPoint turn = event->angleDelta();
    const int delta = turn.x() != 0 ? turn.x() : turn.y();
    // One notch of a usual wheel is 120 and moves three cells, so -240 goes six cells to the
    // right. A sideways turn counts before a vertical one.
    m_scrollBar->setValue(m_scrollBar->value() - delta / 120 * 3 * kCellWidth);
    event->accept();
}

void CTrimDlg::onPaint(QPainter& painter) {
    paintPreview(painter);
    paintStrip(painter);
}

void CTrimDlg::paintPreview(QPainter& painter) {
    const QRect box(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight);
    painter.fillRect(box, rgb(kPreviewFill));
    const int32_t index = previewFrame();
    if (index < 0 || !m_source)
        return;
    const QImage picture = m_source->previewPicture(index);
    if (picture.isNull())
        return;
    // A picture made smaller to save memory is shown at the size the box gives it.
    const QSize shown = m_source->frameSize()
                            .scaled(box.size(), Qt::KeepAspectRatio)
                            .boundedTo(m_source->frameSize());
    // The picture is centred. Its size is first fitted to the box and then held to the frame's own
    // size, so a small frame is not enlarged.
    const QRect target(box.left() + (box.width() - shown.width()) / 2,
                       box.top() + (box.height() - shown.height()) / 2, shown.width(),
                       shown.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, picture);
    // Set only once a picture has really been drawn; a frame still waiting to be decoded leaves
    // the earlier number.
    m_drawnFrame = index;
}

void CTrimDlg::paintStrip(QPainter& painter) {
    const QRect strip(kStripLeft, kStripTop, kStripWidth, kStripHeight);
    painter.fillRect(strip, rgb(kStripFill));
    const int32_t count = m_marks.frameCount();
    if (count == 0)
        return;
    painter.save();
    // Cells at both ends may be partly scrolled out, and without the clip they would paint over
    // the window beside the strip.
    painter.setClipRect(strip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Only cells that can be in view are drawn, so a long work costs no more per repaint. The last
    // one may start just past the right edge, where the clip hides it.
    const int32_t first = std::max(0, m_scroll / kCellWidth);
    const int32_t last = std::min(count - 1, (m_scroll + kStripWidth) / kCellWidth);
    TextStyle timeStyle;
    timeStyle.size = 12;
    timeStyle.alignment = 4; // middle, centre
    for (int32_t i = first; i <= last; ++i) {
        const int left = cellLeft(i);
        const QRect cell(left + (kCellWidth - kStripPictureWidth) / 2, kPictureTop,
                         kStripPictureWidth, kStripPictureHeight);
        const QImage picture = m_source ? m_source->stripPicture(i) : QImage();
        if (picture.isNull()) {
            painter.fillRect(cell, rgb(kEmptyCell));
        } else {
            // A work of very many frames has smaller strip pictures: drawn at their cell's size.
            QSize size = m_source->frameSize();
            // Small frames keep their size. The lower bound of 1 x 1 is for extreme shapes: a
            // frame of 4000 x 1 fitted to the cell would otherwise come out with no height.
            if (size.width() > cell.width() || size.height() > cell.height())
                size = size.scaled(cell.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            painter.drawImage(QRect(cell.left() + (cell.width() - size.width()) / 2,
                                    cell.top() + (cell.height() - size.height()) / 2, size.width(),
                                    size.height()),
                              picture);
        }
        const bool inRange = m_marks.isInRange(i), dropped = m_marks.isDropped(i);
        // Out of range and dropped are shaded alike, and once even when both hold; the cross below
        // is what tells a dropped frame apart.
        if (!inRange || dropped)
            painter.fillRect(cell, rgb(0x000000, 150));
        if (dropped) {
            painter.setPen(QPen(rgb(kDropCross), 3));
            painter.drawLine(cell.topLeft() + QPoint(8, 6), cell.bottomRight() - QPoint(8, 6));
            painter.drawLine(cell.topRight() + QPoint(-8, 6), cell.bottomLeft() + QPoint(8, -6));
        }
        if (m_marks.isSelected(i)) {
            painter.setPen(QPen(rgb(kAccent), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell.adjusted(-1, -1, 1, 1));
        }
        timeStyle.colour = m_marks.isKept(i) ? kTimeText : kDimText;
        DrawText(painter, seconds(m_marks.startMsOf(i)), timeStyle, left, kTimeTop,
                 left + kCellWidth, kTimeTop + 18);
    }

    // The handles: a line on the border before the first kept frame and after the last, each
    // with a grip at the top that points into the range.
    const int startX = cellLeft(m_marks.start()), endX = cellLeft(m_marks.end()) + kCellWidth - 1;
    // Without a pen the rectangles are exactly 3 pixels wide. Drawn after the cells, the handles
    // lie on top of the pictures.
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(kHandle));
    painter.drawRect(startX - 1, kStripTop, 3, kStripHeight);
    painter.drawRect(endX - 1, kStripTop, 3, kStripHeight);
    // Each grip begins at the outer edge of its line and reaches inwards, the two as mirror
    // images: startX - 1 to startX + 12, and endX + 2 to endX - 11.
    const QPoint startGrip[] = {
        {startX - 1, kStripTop}, {startX + 12, kStripTop}, {startX - 1, kStripTop + kGripHeight}};
    const QPoint endGrip[] = {
        {endX + 2, kStripTop}, {endX - 11, kStripTop}, {endX + 2, kStripTop + kGripHeight}};
    painter.drawPolygon(startGrip, 3);
    painter.drawPolygon(endGrip, 3);
    painter.restore();
}

} // namespace vp
