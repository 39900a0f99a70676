/*
 * Keeps the pages of a tab strip, paints their tabs and turns mouse input into selecting and
 * closing. Selection changes run through selectPage, which hides the old page and shows the new
 * one by the showPage hook, so a derived class decides what happens to the windows. Painting and
 * hit testing share m_tabWidth, which recalcLayout must refresh whenever the width or the page
 * count changes. Hover and press state is kept as page indices, and closing takes a press and a
 * release on the same close box.
 */
#include "toolkit/ui/CAnyTab.h"

#include "toolkit/ui/ControlLayout.h"
#include "toolkit/ui/TextRenderer.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vp {

namespace {

const QColor kBackground(39, 39, 39);
const QColor kBottomLine(100, 100, 100);
const QColor kSelectedTab(130, 168, 49);
const QColor kHoveredTab(168, 222, 52);
const QColor kTab(84, 102, 55);
// Indexed by closeStateOf: 0 at rest, 1 under the pointer, 2 pressed.
const QColor kCloseColours[3] = {QColor(131, 154, 172), QColor(255, 255, 255),
                                 QColor(231, 149, 153)};

Point toPoint(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

} // namespace

CAnyTab::CAnyTab(QWidget* parent) : Window(parent) {
    // Without tracking, Qt sends move events only while a button is held, and tabs would not light
    // up on hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent); // the paint covers everything: nothing to erase
    resize(width(), tabstrip::kHeight);
}

CAnyTab::~CAnyTab() = default;

// The pointer is lent: it stays valid only until the page is removed.
ANY_TAB_PAGE* CAnyTab::page(int index) const {
    return index >= 0 && index < pageCount() ? m_pages[static_cast<size_t>(index)].get() : nullptr;
}

bool CAnyTab::addPage(ANY_TAB_PAGE* page, const std::string& title, uint8_t flag,
                      uint8_t closable) {
    // A second unique_ptr to the same page would delete it twice, so a page already held is
    // refused, as is null.
    if (!page || std::any_of(m_pages.begin(), m_pages.end(),
                             [page](const auto& p) { return p.get() == page; })) {
        return false;
    }
    page->reserved = 0;
    page->flag = flag;
    page->closable = closable;
    page->title = title;
    // From here the strip deletes the page.
    m_pages.emplace_back(page);
    // The new count changes the tab width, so this comes after the page is appended.
    recalcLayout();
    selectPage(pageCount() - 1);
    return true;
}

bool CAnyTab::removePage(int index) {
    if (index < 0 || index >= pageCount()) {
        return false;
    }
    // The selection starts again from none, so the page on show is hidden first; otherwise it
    // would stay on show under the next selected one.
    if (m_selected >= 0) {
        showPage(m_selected, ShowCommand::Hide);
    }
    // Deletes the page object but not its window, which the page only points to. Later pages move
    // down by one index.
    m_pages.erase(m_pages.begin() + index);
    // The old index may now name another page. Removing page 0 while it is selected makes page 1
    // the new page 0; with the selection still 0, selectPage(0) would return early and leave it
    // hidden.
    m_selected = -1;
    recalcLayout();
    if (index >= 1) {
        selectPage(index - 1);
    } else if (!m_pages.empty()) {
        selectPage(0);
    }
    return true;
}

bool CAnyTab::selectPage(int index) {
    if (index < 0 || index >= pageCount()) {
        return false;
    }
    // Selecting the current page again succeeds without another showPage call or repaint.
    if (index == m_selected) {
        return true;
    }
    if (m_selected >= 0) {
        showPage(m_selected, ShowCommand::Hide);
    }
    // Set between the two hooks: an override of showPage sees the old selectedIndex() while hiding
    // and the new one while showing.
    m_selected = index;
    showPage(index, ShowCommand::Show);
    update();
    return true;
}

int CAnyTab::findPageByWindow(const QWidget* window) const {
    for (int i = 0; i < pageCount(); ++i) {
        // The QPointer turns null once its window is destroyed, so a null argument finds the first
        // page without a window.
        if (m_pages[static_cast<size_t>(i)]->page == window) {
            return i;
        }
    }
    return -1;
}

int CAnyTab::findPageByName(const std::string& name) const {
    for (int i = 0; i < pageCount(); ++i) {
        // addPage does not check names for duplicates; the leftmost match is returned.
        if (m_pages[static_cast<size_t>(i)]->name == name) {
            return i;
        }
    }
    return -1;
}

void CAnyTab::removeAllPages() {
    if (m_selected >= 0) {
        showPage(m_selected, ShowCommand::Hide);
    }
    m_pages.clear();
    // A stale selection would make the next added page count as already selected and stay hidden.
    m_selected = -1;
    m_hovered = -1;
    m_pressedClose = -1;
    m_overClose = false;
    recalcLayout();
}

void CAnyTab::layout(int left, int top, int right, int bottom) {
    setGeometry(left, top, right - left, tabstrip::kHeight);
    // Hidden pages are placed too, so selecting one later needs no new layout. With top 0 and
    // bottom 600 the strip takes rows 0 to 29, row 30 stays free, and a page starts at 31 with a
    // height of 569.
    for (const auto& entry : m_pages) {
        if (entry->page) {
            entry->page->setGeometry(left, top + tabstrip::kHeight + 1, right - left,
                                     bottom - top - tabstrip::kHeight - 1);
        }
    }
}

void CAnyTab::recalcLayout() {
    m_tabWidth = tabstrip::tabWidth(width(), pageCount());
    update();
}

void CAnyTab::onCommand(int id) {
    // The command id is the page index itself; other ids are ignored.
    if (id >= 0 && id < pageCount()) {
        selectPage(id);
    }
}

int CAnyTab::closeStateOf(int index) const {
    // Only the hovered tab shows a state. A pressed box keeps the pressed colour while the pointer
    // stays on its tab, even off the box, and goes back to rest when another tab is hovered.
    if (index != m_hovered) {
        return 0;
    }
    if (m_pressedClose == index) {
        return 2;
    }
    return m_overClose ? 1 : 0;
}

void CAnyTab::paintStrip(QImage& image) const {
    QPainter painter(&image);
    // Fills the whole image, which WA_OpaquePaintEvent relies on: Qt erases nothing beforehand.
    painter.fillRect(image.rect(), kBackground);
    painter.fillRect(QRect(0, image.height() - 1, image.width(), 1), kBottomLine);
    if (!drawTabs) {
        return;
    }
    const TextStyle titleStyle{"宋体", 12, 0, false, false, 0xFFFFFF, 4};
    const int limit = tabstrip::titleLimit(m_tabWidth);
    for (int i = 0; i < pageCount(); ++i) {
        const ANY_TAB_PAGE& entry = *m_pages[static_cast<size_t>(i)];
        const bool selected = i == m_selected;
        const Rect tab = tabstrip::tabRect(i, m_tabWidth, selected);
        // The selected colour wins over the hover colour.
        painter.fillRect(QRect(tab.left, tab.top, tab.width(), tab.height()),
                         selected         ? kSelectedTab
                         : i == m_hovered ? kHoveredTab
                                          : kTab);

        const std::string title = tabstrip::cutTitle(entry.title, limit);
        if (!title.empty()) {
            const Rect box = tabstrip::titleBox(i, m_tabWidth, selected);
            DrawText(painter, title, titleStyle, box.left, box.top, box.right, box.bottom);
        }

        if (entry.closable) {
            const Rect box = tabstrip::closeBoxRect(i, m_tabWidth);
            // c is the box centre and h the reach of each arm, 4 pixels short of the edge: a box
            // 16 wide gives c = 8 and h = 4, so the cross runs from 4 to 12. The width serves both
            // directions.
            const int c = box.width() / 2, h = c - 4;
            // Keeps the 2-pixel pen from reaching the drawing of the next tab.
            painter.save();
            painter.setPen(QPen(kCloseColours[closeStateOf(i)], 2));
            painter.drawLine(box.left + c - h, box.top + c - h, box.left + c + h, box.top + c + h);
            painter.drawLine(box.left + c - h, box.top + c + h, box.left + c + h, box.top + c - h);
            painter.restore();
        }
    }
}

void CAnyTab::onPaint(QPainter& painter) {
    if (width() <= 0 || height() <= 0) {
        return;
    }
    // Painted into an image first and shown in one step, so nothing flickers.
    QImage image(size(), QImage::Format_RGB32);
    paintStrip(image);
    painter.drawImage(0, 0, image);
}

void CAnyTab::resizeEvent(QResizeEvent* event) {
    Window::resizeEvent(event);
    recalcLayout();
}

void CAnyTab::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const Point p = toPoint(event);
    const int index = tabstrip::hitIndex(p, m_tabWidth, pageCount());
    if (index >= 0) {
        const bool overClose = m_pages[static_cast<size_t>(index)]->closable &&
                               tabstrip::closeHitRect(index, m_tabWidth).contains(p);
        // Moves come in a stream; only a change of tab or of being over the box is worth a
        // repaint.
        if (overClose == m_overClose && index == m_hovered) {
            return;
        }
        m_overClose = overClose;
        m_hovered = index;
        update();
    } else if (m_hovered != -1) {
        m_hovered = -1;
        m_overClose = false;
        update();
    }
}

void CAnyTab::leaveEvent(QEvent* event) {
    Window::leaveEvent(event);
    // No move event reports that the pointer has left the strip, so the hover is cleared here.
    m_overClose = false;
    if (m_hovered != -1) {
        m_hovered = -1;
        update();
    }
}

void CAnyTab::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Point p = toPoint(event);
    const int index = tabstrip::hitIndex(p, m_tabWidth, pageCount());
    if (index < 0) {
        m_pressedClose = -1;
        update();
        return;
    }
    // The press holds the pointer (Qt's implicit grab) until the release.
    if (m_pages[static_cast<size_t>(index)]->closable &&
        tabstrip::closeHitRect(index, m_tabWidth).contains(p)) {
        // Only remembered here; the page is removed on release, so the user can still drag off the
        // box to cancel.
        m_pressedClose = index;
    }
    // Pressing the close box of another tab also selects that tab. selectPage repaints by itself;
    // on the current tab the pressed box needs its own update.
    if (index != m_selected) {
        selectPage(index);
    } else if (m_pressedClose != -1) {
        update();
    }
}

void CAnyTab::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Point p = toPoint(event);
    const int index = tabstrip::hitIndex(p, m_tabWidth, pageCount());
    // Taken and cleared before removePage runs, because removal shifts the indices.
    const int pressed = m_pressedClose;
    m_pressedClose = -1;
    if (index < 0) {
        return;
    }
    // Tested against the box that was pressed, so a release over another tab's box closes nothing.
    if (pressed >= 0 && tabstrip::closeHitRect(pressed, m_tabWidth).contains(p)) {
        removePage(pressed);
        // Only this path asks for a replacement page; removePage and removeAllPages called from
        // code may leave the strip empty.
        if (m_pages.empty()) {
            onNewPage("new page");
        }
    }
    update();
}

} // namespace vp
