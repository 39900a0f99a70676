/*
 * Gives a CPageTab the full width of the dialog between the two margins, first in onInitDialog and
 * then on each resize; changing a margin field alone moves nothing until the next layout.
 */
#include "toolkit/ui/CTabDlg.h"

#include "platform/Messages.h"

namespace vp {

namespace {

DialogTemplate tabTemplate() {
    return {CTabDlg::kTemplateId,
            200,
            200,
            "",
            {{CTabDlg::kTabControlId, ControlKind::Static, "", Rect::fromSize(0, 0, 200, 30)}}};
}

} // namespace

CTabDlg::CTabDlg(QWidget* parent) : Dialog(tabTemplate(), parent, Qt::Widget), tab(this) {
    setEraseColour(kDarkBackground);
}

void CTabDlg::onInitDialog() {
    bindControl(kTabControlId, &tab);
    tab.layout(0, topOffset, width(), height() - bottomMargin);
}

void CTabDlg::onCommand(int id) {
    if (id == kIdOk || id == kIdCancel) {
        return;
    }
    Dialog::onCommand(id);
}

void CTabDlg::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    // Earlier resizes are skipped; onInitDialog lays the strip out itself, once it is bound to its
    // control.
    if (isCreated()) {
        tab.layout(0, topOffset, width(), height() - bottomMargin);
    }
}

} // namespace vp
