// The owner-drawn bar of the dark look: push button, label, progress bar or picture button, with
// hover colours, a sprite-sheet picture, an icon, an overlay picture and a delayed tooltip. Its
// properties are public and set directly by the dialogs; a change shows on the next repaint.
// A child of a dialog or of a CNanoWnd, which own it; user-interface thread only.
#pragma once

#include "platform/Window.h"
#include "toolkit/ui/TextRenderer.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

namespace vp {

class CTipDlg;

class CStaticBar : public Window {
public:
    static constexpr int kTooltipTimer = 300;
    static constexpr int kTooltipPeriodMs = 50;
    static constexpr uint64_t kTooltipDelayMs = 499; // opened once more than this has passed

    explicit CStaticBar(QWidget* parent = nullptr);
    ~CStaticBar() override;

    bool enabled = true;      // false paints the disabled look and ignores clicks
    bool interactive = false; // hover tracking and clicks
    bool hover = false;       // maintained by the bar
    int frameIndex = 0;       // sprite frame: 0 normal, 1 hovered (maintained when interactive)
    TextStyle textStyle{"宋体", 12, 0, false, false, 0xFFFFFF, 4}; // colour set at each paint
    QImage spriteImage;
    bool spriteLoaded = false;
    int spriteColumns = 1;
    int spriteRows = 1;
    bool fitSprite = false;
    int fitInset = 0;
    QImage iconImage; // drawn square at the left
    bool hasIcon = false;
    QImage overlayImage; // drawn over everything at its natural size, centred
    bool showOverlay = false;
    bool progressMode = false;
    float progress = 0;
    uint32_t fillColour = 0x4E4E4E;
    uint32_t hoverFillColour = 0x4E4E4E;
    uint32_t disabledColour = 0x141414;
    uint32_t textColour = 0xFFFFFF;
    uint32_t hoverColour = 0x83C02E;
    uint32_t progressColour = 0xB1C4E6;
    std::string tooltip; // UTF-8; empty: no tooltip

    // What the bar tells its owner, each optional and called at once: every mouse move over the
    // bar (the point in the bar's coordinates, the pressed buttons), the pointer leaving a bar that
    // hovered, a left press, a left release and a right release.
    std::function<void(QPoint at, Qt::MouseButtons buttons)> onPointerMove;
    std::function<void()> onPointerLeave;
    std::function<void()> onLeftDown;
    std::function<void()> onLeftUp;
    std::function<void()> onRightUp;
    QPoint leftPressAt; // where the last left press was, in the bar's coordinates

    // The pointer goes to the window under the bar instead.
    void setTransparentHit(bool on);
    bool transparentHit() const { return m_transparentHit; }
    // Replaces the sprite with the picture file. Even when the file cannot be read the old sprite
    // is gone and spriteLoaded is set (the face is then painted without a frame); returns success.
    bool loadSprite(const std::string& path);
    // Stores the fraction, switches progress mode on and repaints.
    void setProgress(float fraction);
    // The open tooltip window, if any (for the owner and for tests).
    CTipDlg* tooltipWindow() const;

    // Paints the whole bar into `image` (of the bar's size).
    void paintBar(QImage& image) const;

protected:
    void onPaint(QPainter& painter) override;
    void onTimer(int id) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void closeTooltip();
    void openTooltip();

    bool m_transparentHit = false;
    bool m_leaveRequested = false;
    bool m_tipPending = false;
    uint64_t m_tipStartMs = 0;
    QPointer<CTipDlg> m_tip;
};

} // namespace vp
