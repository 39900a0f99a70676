// A button of the dark dialogs (the settings, the trim window): an overlay bar on a dialog
// control, painted from the two frames of the button picture (normal, hovered) stretched to the
// control's size with their corners kept, that can stay selected (drawn with the hovered frame)
// when the pointer is elsewhere. Owned by its dialog; user-interface thread only.
#pragma once

#include "toolkit/ui/CNanoWnd.h"

#include <QImage>

#include <string>

namespace vp {

class CSelectButton : public CNanoWnd {
public:
    static constexpr int kSpritePng = 192;

    // Lays the button over control `id` of `parent` (see CNanoWnd::attachAsButton) and gives it
    // the frames of `sheet`, two side by side.
    bool attach(Dialog& parent, int id, const QImage& sheet, const std::string& tooltip = {});

    void setSelected(bool on);
    bool selected() const { return m_selected; }

private:
    bool m_selected = false;
};

// The sheet of `columns` frames side by side with every frame stretched to width x height: the
// corners (corner x corner pixels) stay as drawn, the edges stretch along, the middle both ways.
QImage StretchFrames(const QImage& sheet, int columns, int width, int height, int corner);

} // namespace vp
