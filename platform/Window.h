// The base of every window of the program: numbered timers on the process clock, commands by id,
// and the window behaviours the dark look needs (drag by any free spot, click-through, shapes,
// topmost tool windows, dark erase). Owned by its parent widget or its creator; user-interface
// thread only.
#pragma once

#include "platform/ProcessClock.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QPainter;
class QRegion;

namespace vp {

// The windows are X windows whose window manager places them itself, wherever they asked to be
// (platform/x11/WindowManagerPlacement.h): the windows that must stand where the program puts
// them bypass it.
bool WindowsBypassWindowManager();

class Window : public QWidget, public TimerTarget {
public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Window() override;

    // Timers by number on the process clock; setting a running one restarts it with the new period.
    void setTimer(int id, int periodMs);
    void killTimer(int id);
    bool isTimerRunning(int id) const;
    void onTimer(int /*id*/) override {}

    // A command by id (a click on a button, a menu item). postCommand queues it for this window.
    virtual void onCommand(int /*id*/) {}
    void postCommand(int id);

    // A press of a global hotkey registered on this window (see WindowHotkeys.h), by its id.
    virtual void onHotkey(int /*id*/) {}

    // A press on a spot of the client area that no child takes drags the whole window: through the
    // window manager's move where one answers, else by moving the window with the pointer.
    void setDragByClient(bool on) { m_dragByClient = on; }
    bool dragByClient() const { return m_dragByClient; }

    // The mouse goes to whatever lies under this window (a child: its parent or siblings; a
    // top-level window: the windows below it).
    void setMouseTransparent(bool on);
    // Restricts the window to the region (an empty region lifts the restriction).
    void setShape(const QRegion& region);
    // Asks a compositing window manager to draw no shadow around this top-level window (see
    // platform/x11/WindowShadow.h); creates the native window. Nothing happens off X11.
    void declineShadow();
    // A frameless, always-on-top tool window without a task-bar button that is shown without taking
    // the focus; out of the window manager's hands where it would not leave it where it is put.
    // On X11 it is no other window's dialog (platform/x11/StandaloneToolWindow.h). Call before the
    // first show.
    void makeTopmostToolWindow();
    void showWithoutActivating();
    void setVisible(bool visible) override;

    // Fills the client area with the colour (0xRRGGBB) before onPaint; none leaves it unpainted.
    void setEraseColour(std::optional<uint32_t> rgb) { m_eraseColour = rgb; }

    // The window text: the title of a top-level window, the caption of a control.
    std::string text() const;
    void setText(const std::string& textUtf8);

protected:
    // Paints the client area; the erase colour (if any) is already there.
    virtual void onPaint(QPainter& /*painter*/) {}

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragByClient = false;
    bool m_standaloneTool = false; // an X11 tool window that is nobody's dialog
    bool m_manualMove = false;
    QPoint m_grabOffset; // the pressed spot of a manual move, in client coordinates
    std::optional<uint32_t> m_eraseColour;
};

// The dark look's background, RGB(39, 39, 39).
constexpr uint32_t kDarkBackground = 0x272727;

} // namespace vp
