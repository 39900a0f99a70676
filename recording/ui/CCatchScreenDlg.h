// The region picker: a full-screen, topmost, modal dialog over a frozen picture of the X screen
// (every monitor, each one's part where it lies), on which the user draws a rectangle, adjusts it
// with the tracker's handles and accepts it with a double click inside. The recorder panel makes
// one for every run after hiding its own windows; user-interface thread.
//
// Rectangles and points are X server pixels of the X screen: on a scaled desktop the frozen
// picture is shown one to one on the device pixels and the result is what the grabber records.
// Through the desktop's screen cast it covers the shared monitor, the primary. On a Wayland
// desktop without XWayland the picker is a normal window showing the screen-cast
// stream's first picture fitted into it; its rectangles are then the stream's pixels.
#pragma once

#include "platform/DesktopSession.h"
#include "platform/Dialog.h"
#include "recording/StreamView.h"
#include "recording/ui/CMyTracker.h"

#include <QCursor>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace vp {

class CCapScreenEdit;

class CCatchScreenDlg : public Dialog {
public:
    static constexpr int kTemplateId = 102;
    static constexpr int kIdTextBox = 1000;

    // Grabs the screen now, from the source the desktop has; it stays frozen for the
    // dialog's life.
    explicit CCatchScreenDlg(const DesktopSession& desktop, QWidget* parent = nullptr);
    // Picks on `frozenScreen` (the X screen's pixels, top row first) instead of a grab.
    explicit CCatchScreenDlg(QImage frozenScreen, QWidget* parent = nullptr);
    ~CCatchScreenDlg() override;

    // After doModal returns kIdOk: done is set and resultRect holds the accepted rectangle (left,
    // top, right, bottom) in X server pixels, normalised.
    bool done = false;
    Rect resultRect;

    const QImage& frozenScreen() const { return m_frozen; }
    // Why the screen could not be had from the desktop's screen sharing (a cancelled dialog, no
    // portal), for the user; empty when it could. The picker is then not shown.
    const std::string& grabProblem() const { return m_grabProblem; }
    const CMyTracker& tracker() const { return m_tracker; }
    bool hasSelection() const { return m_selection; }
    bool isDrawing() const { return m_drawing; }
    CCapScreenEdit* textBox() const { return m_textBox; }
    // Where the information box is drawn now, in X pixels of the screen; empty when it is not.
    Rect infoBoxRect() const;

protected:
    void onInitDialog() override;
    void onPaint(QPainter& painter) override;
    void onCommand(int id) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Instructions { NoRectangle, Drawing, Adjusting };

    // Where the stream's picture lies in the window, when it is fitted into one.
    StreamView streamView() const;
    Point screenPoint(const QMouseEvent* event) const;
    QRgb pixelAt(Point point) const;
    std::string colourTriple(Point point) const;
    void refreshText();
    void showColour(Point point);
    void updateCursor(Point point);
    void removeRectangle();
    void invalidate();
    QFont infoBoxFont() const;
    void drawInfoBox(QPainter& painter) const;

    Rect m_screen;                       // what the picker covers, in X pixels
    double m_ratio = 1;                  // X pixels per logical pixel
    std::vector<uint8_t> m_frozenPixels; // the grab that m_frozen shows
    QImage m_frozen;                     // the screen as it was at construction
    std::string m_grabProblem;
    // Without XWayland: the stream's picture is fitted into a normal window, and m_screen and
    // every rectangle are the stream's pixels.
    bool m_fitted = false;
    bool m_buttonDown = false;
    bool m_drawing = false;
    bool m_selection = false;
    Point m_start;
    Point m_pointer; // the last pointer position, X pixels of the screen
    CMyTracker m_tracker;
    CCapScreenEdit* m_textBox = nullptr;
    std::string m_shownTriple;
    QCursor m_selectionCursor;
};

} // namespace vp
