// A dark scroll view that hosts windows inside a dialog (the works library's list): scroll sizes
// of 100 x 100 to start, no frame, and a click never activates or focuses it. Owned by its dialog;
// user-interface thread only.
#pragma once

#include <QScrollArea>

namespace vp {

class Window;

class CDlgView : public QScrollArea {
public:
    explicit CDlgView(QWidget* parent = nullptr);

    // The scrolled area: the windows hosted by the view are its children.
    Window* content() const { return m_content; }
    // The size of the scrolled area.
    void setScrollSizes(int width, int height);

private:
    Window* m_content;
};

} // namespace vp
