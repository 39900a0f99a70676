/*
 * Lays a small frameless dialog with one bar over a control of another dialog, or lets it stand
 * free. Attaching looks up the control, moves the overlay into the control's dialog, creates it,
 * copies caption and position and hides the control. While attached, the bar is sized by attach
 * and moveOverlay; a free overlay also has resizeEvent fit the bar to it.
 */
#include "toolkit/ui/CNanoWnd.h"

#include "platform/Messages.h"

namespace vp {

namespace {

DialogTemplate nanoTemplate() {
    return {CNanoWnd::kTemplateId,
            20,
            20,
            "",
            {{CNanoWnd::kBarControlId, ControlKind::Static, "", Rect::fromSize(0, 0, 20, 20)}}};
}

} // namespace

CNanoWnd::CNanoWnd()
    : Dialog(nanoTemplate(), nullptr, Qt::Tool | Qt::FramelessWindowHint), bar(this) {
    bar.hide();
    setAttribute(Qt::WA_OpaquePaintEvent); // the bar covers the whole overlay
}

CNanoWnd::~CNanoWnd() = default;

void CNanoWnd::onInitDialog() {
    bindControl(kBarControlId, &bar);
    bar.hide();
}

bool CNanoWnd::attachAsButton(Dialog& parent, int id, const std::string& text) {
    return attach(parent, id, text, true);
}

bool CNanoWnd::attachAsLabel(Dialog& parent, int id, const std::string& text) {
    return attach(parent, id, text, false);
}

bool CNanoWnd::attach(Dialog& parent, int id, const std::string& text, bool asButton) {
    QWidget* target = parent.control(id);
    if (!target) {
        return false;
    }
    // Set before create and setGeometry, so that resizeEvent leaves the bar's size to this method.
    attached = true;
    const std::string caption = text.empty() ? widgetText(target) : text;

    // An attached overlay is a child of the dialog, not a window of its own.
    setParent(&parent, Qt::Widget);
    create();
    if (asButton) {
        show();
        bar.interactive = true;
        bar.spriteColumns = 2;
        bar.spriteRows = 1;
        // CStaticBar posts this id to the dialog on a left press, which it does only while
        // interactive is set.
        commandId = id;
    }
    bar.setText(caption);
    // onInitDialog leaves the bar hidden, so it is shown here, once its caption is set.
    bar.show();

    // Mapped rather than read from geometry(), which is relative to the control's direct parent
    // and would be off for a nested control.
    const QRect place(target->mapTo(&parent, QPoint(0, 0)), target->size());
    target->hide();
    setGeometry(place);
    bar.setGeometry(0, 0, place.width(), place.height());

    controlId = id;
    show();
    shown = true;
    return true;
}

void CNanoWnd::moveOverlay(int left, int top, int width, int height) {
    if (!attached && geometry() == QRect(left, top, width, height)) {
        return;
    }
    setGeometry(left, top, width, height);
    bar.setGeometry(0, 0, width, height);
}

void CNanoWnd::setOverlayText(const std::string& textUtf8) {
    bar.setText(textUtf8);
    if (isCreated()) {
        bar.update();
    }
}

void CNanoWnd::hideOverlay() {
    hide();
    shown = false;
}

CNanoWnd::RectF CNanoWnd::overlayRect() const {
    const QRect g = geometry();
    // The edges are left + width and top + height because QRect::right() is one less: left 10 and
    // width 20 give 30, not 29.
    return {static_cast<float>(g.left()), static_cast<float>(g.top()),
            static_cast<float>(g.left() + g.width()), static_cast<float>(g.top() + g.height())};
}

void CNanoWnd::setTransparentHit(bool on) {
    m_transparentHit = on;
    setMouseTransparent(on);
    bar.setTransparentHit(on);
}

void CNanoWnd::onCommand(int id) {
    if (id == kIdOk || id == kIdCancel) {
        return;
    }
    Dialog::onCommand(id);
}

void CNanoWnd::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    if (!attached && isCreated()) {
        bar.setGeometry(rect());
    }
}

} // namespace vp
