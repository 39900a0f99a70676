#include "toolkit/ui/CPageTab.h"

namespace vp {

void CPageTab::showPage(int index, ShowCommand command) {
    ANY_TAB_PAGE* entry = page(index);
    if (!entry || !entry->page) {
        return;
    }
    QWidget* window = entry->page;
    if (command == ShowCommand::Hide) {
        window->hide();
        return;
    }
    window->show();
    window->setFocus();
    // Only a window of its own can become the active window; a child page just takes the focus.
    if (window->isWindow()) {
        window->activateWindow();
    }
}

} // namespace vp
