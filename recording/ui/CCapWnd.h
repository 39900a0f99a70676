// The red frame that marks the region to record: a topmost tool window of which only a ring of
// border-wide pixels exists, so everything inside and most of the ring let the mouse through to
// the windows beneath. Its corners resize it while it is idle; while recording it ignores the
// mouse. One per process, owned by the program; user-interface thread only.
#pragma once

#include "platform/ClockTimer.h"
#include "platform/Geometry.h"
#include "platform/Window.h"
#include "recording/FrameGeometry.h"
#include "toolkit/ui/CDib.h"

#include <QCursor>

#include <cstdint>
#include <functional>

namespace vp {

class CRecorderDlg;

class CCapWnd : public Window {
public:
    static constexpr int kCornerSize = 100;
    static constexpr int kPointerWatchPeriodMs = 10;
    static constexpr int kMinWidth = 280;
    static constexpr int kMinHeight = 160;
    static constexpr int kCursorNwSe = 132; // top-left and bottom-right corners
    static constexpr int kCursorNeSw = 133; // top-right and bottom-left corners

    CCapWnd();
    ~CCapWnd() override;

    // Set before Create; the recording region is the window rectangle less these widths.
    int borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;
    uint8_t editable = 0;    // the corners may be dragged
    uint8_t transparent = 0; // every mouse event goes to the windows beneath

    // Makes the window hidden, 20 x 20, topmost, without a task-bar button, centred on the primary
    // screen, and editable.
    void Create();
    // Recording: not editable and transparent to the mouse throughout; idle: editable again.
    void SetRecording(bool on);
    // A paused recording's ring is amber, told apart from the red of a running one at a glance.
    static constexpr uint32_t kRecordingColour = 0xFF0000;
    static constexpr uint32_t kPausedColour = 0xFFB000;
    void SetPaused(bool on);
    // The pointer is watched for a corner while the ring lets the mouse through.
    bool PointerWatchRunning() const { return m_pointerWatch.isRunning(); }
    uint32_t RingColour() const { return m_paused ? kPausedColour : kRecordingColour; }
    // Told when a recording starts (true) and ends: the tray shows it, which a desktop without a
    // placed frame needs.
    std::function<void(bool recording)> onRecordingChanged;
    // Takes the mouse again (the pointer has reached a corner).
    void CancelTransparent();
    // The toolbar placed on every move and size change (none: nothing to place).
    void SetToolbar(CRecorderDlg* toolbar) { m_toolbar = toolbar; }
    CRecorderDlg* toolbar() const { return m_toolbar; }

    // The window rectangle and the recording region in X server pixels, which is what the screen
    // grabber records. A rectangle given in X pixels is kept exactly as long as the frame is not
    // moved otherwise.
    Rect WindowRectPixels() const;
    void MoveWindowPixels(const Rect& r);
    Rect RecordingRegion() const;

    // What the pointer at `global` (logical coordinates) is over, with the frame's reaction: a
    // corner takes the mouse, anything else makes the frame transparent and starts the watch.
    FrameHit HitTest(QPoint global);
    // True while a corner is being dragged.
    bool resizingByItself() const { return m_resizeCorner != FrameHit::Transparent; }

protected:
    void onPaint(QPainter& painter) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Borders borders() const { return {borderLeft, borderTop, borderRight, borderBottom}; }
    Rect windowRect() const; // logical
    void makeTransparent();
    // The watch runs only while an idle, shown frame is transparent: then it alone notices the
    // pointer reaching a corner. A hidden or recording frame wakes nothing.
    void updatePointerWatch();
    void placeToolbar();
    void updateShape(); // the ring: the window less its inside
    void keepPlace();

    CRecorderDlg* m_toolbar = nullptr;
    CDib m_red;
    CDib m_amber;
    bool m_paused = false;
    // While the ring lets the mouse through: whether the pointer reached a corner square.
    void watchPointer();
    ClockTimer m_pointerWatch{[this] { watchPointer(); }};
    QCursor m_cursorNwSe;
    QCursor m_cursorNeSw;
    // A resize the frame does itself: the corner being dragged and the rectangle at the press.
    FrameHit m_resizeCorner = FrameHit::Transparent;
    Rect m_resizeStart;
    QPoint m_resizePress; // global
    QSize m_resizeMinimum;
    // The rectangle last given in X pixels and the logical geometry it was given for.
    Rect m_pixelRect;
    QRect m_pixelRectGeometry;
    // Where the program put the frame (null once the user resized it) and how often a window
    // manager's other idea is still undone.
    static constexpr int kPlaceRetries = 3;
    QRect m_placeAt;
    int m_placeRetries = 0;
};

} // namespace vp
