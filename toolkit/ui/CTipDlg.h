// The tooltip window a CStaticBar opens after the pointer has rested on it: a grey-rimmed pale box
// with the tip as its window text. Owned by the bar that opened it; user-interface thread only.
#pragma once

#include "platform/Dialog.h"

namespace vp {

class CTipDlg : public Dialog {
public:
    static constexpr int kTemplateId = 165;

    explicit CTipDlg(QWidget* owner);

    // Paints the box and the tip into `image` (of the window's size).
    void paintTip(QImage& image) const;

protected:
    void onPaint(QPainter& painter) override;
};

} // namespace vp
