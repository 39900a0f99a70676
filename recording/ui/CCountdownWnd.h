// The countdown before a recording's first frame: a box of large digits in the middle of the
// region, shown only while no frame is taken (the toolbar waits until it has left the screen
// before the capture begins). Owned by the recording toolbar; user-interface thread only.
#pragma once

#include "platform/Geometry.h"

#include <QWidget>

#include <cstdint>

namespace vp {

class CCountdownWnd : public QWidget {
public:
    static constexpr int kSide = 160;

    CCountdownWnd();

    // Shows `seconds` centred in `region` (X pixels, as the frame gives it).
    void ShowSeconds(int32_t seconds, const Rect& region);
    int32_t Seconds() const { return m_seconds; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t m_seconds = 0;
};

} // namespace vp
