/*
 * Wraps a single Window in a frameless scroll area and colours the area, its viewport and the
 * content alike, so the part the content leaves bare is dark too.
 */
#include "toolkit/ui/CDlgView.h"

#include "platform/Window.h"

#include <QPalette>

namespace vp {

CDlgView::CDlgView(QWidget* parent) : QScrollArea(parent), m_content(new Window) {
    setFrameShape(QFrame::NoFrame); // the extended (edge) style is cleared
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor::fromRgb(kDarkBackground));
    setPalette(dark);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(dark);
    m_content->setEraseColour(kDarkBackground);
    m_content->setFocusPolicy(Qt::NoFocus);
    setWidget(m_content);
    // The content keeps the size setScrollSizes gives it; if it followed the view's size there
    // would be nothing to scroll.
    setWidgetResizable(false);
    setScrollSizes(100, 100);
}

void CDlgView::setScrollSizes(int width, int height) {
    m_content->resize(width, height);
}

} // namespace vp
