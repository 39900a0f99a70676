/*
 * Turns a template's rows into child widgets kept in a map by id, through which later calls find
 * them. Button clicks arrive through postCommand, while Enter, Esc and the close box call
 * onCommand directly; its default hands kIdOk and kIdCancel to endDialog. A modal run is an event
 * loop on doModal's stack that m_modalLoop points to, and endDialog or the destructor makes it
 * return.
 */
#include "platform/Dialog.h"

#include "platform/Messages.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace vp {

namespace {

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

Dialog::Dialog(DialogTemplate dialogTemplate, QWidget* parent, Qt::WindowFlags flags)
    : Window(parent, flags), m_template(std::move(dialogTemplate)) {}

// Destruction during a modal run must still release doModal, which then finds its QPointer cleared
// and returns kIdCancel.
Dialog::~Dialog() {
    if (m_modalLoop) {
        m_modalLoop->exit(0);
    }
}

void Dialog::create() {
    if (m_created) {
        return;
    }
    // Set before onInitDialog runs, so that a create() called from there returns at once instead
    // of building the controls twice.
    m_created = true;
    resize(m_template.width, m_template.height);
    setWindowTitle(toQString(m_template.title));
    for (const ControlTemplate& row : m_template.controls) {
        QWidget* widget = nullptr;
        const int id = row.id;
        switch (row.kind) {
        case ControlKind::Button: {
            auto* button = new QPushButton(toQString(row.text), this);
            // A click leaves the keyboard focus where it was, for instance in an edit box.
            button->setFocusPolicy(Qt::NoFocus);
            QObject::connect(button, &QPushButton::clicked, [this, id] { postCommand(id); });
            widget = button;
            break;
        }
        case ControlKind::Label:
            widget = new QLabel(toQString(row.text), this);
            break;
        case ControlKind::Static:
            widget = new QWidget(this);
            // A plain widget has no text of its own, so the window title holds it, where
            // widgetText looks for it.
            widget->setWindowTitle(toQString(row.text));
            break;
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(toQString(row.text), this);
            // textEdited reports the user's changes but not setText, so setControlText does not
            // set off onEditChange.
            QObject::connect(edit, &QLineEdit::textEdited, [this, id] { onEditChange(id); });
            widget = edit;
            break;
        }
        }
        widget->setGeometry(row.rect.left, row.rect.top, row.rect.width(), row.rect.height());
        widget->setVisible(!row.hidden);
        // When two rows share an id, the later one is the one found by it.
        m_controls[id] = widget;
    }
    onInitDialog();
}

int Dialog::doModal() {
    create();
    m_ended = false;
    setWindowModality(Qt::ApplicationModal);
    // This comes before show() because changing a window flag hides a visible window. The flag
    // also precedes winId(), since it can replace the native window that the transient parent is
    // set on.
    if (m_owner) {
        // An owner that stays on top (the panel) would hide the dialog's buttons otherwise.
        if (m_owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            setWindowFlag(Qt::WindowStaysOnTopHint);
        winId(); // the native window, to belong to the owner's
        if (QWidget* ownerWindow = m_owner->window(); ownerWindow->windowHandle())
            windowHandle()->setTransientParent(ownerWindow->windowHandle());
    }
    show();
    // A handler running inside show() may already have ended the dialog; its exit would have come
    // too early for a loop started now, which would then keep waiting.
    if (!m_ended) {
        QEventLoop loop;
        m_modalLoop = &loop;
        QPointer<Dialog> self(this);
        loop.exec();
        if (!self) {
            return kIdCancel; // destroyed during its own run: nothing of it may be touched
        }
        // The loop dies with this block, so a later endDialog must not find a pointer to it.
        m_modalLoop = nullptr;
    }
    setWindowModality(Qt::NonModal);
    return m_result;
}

// Without a modal run this only stores the result and hides. doModal returns m_result rather than
// the loop's exit code, so a second call before the loop has unwound replaces the result.
void Dialog::endDialog(int result) {
    m_result = result;
    m_ended = true;
    hide();
    if (m_modalLoop) {
        m_modalLoop->exit(result);
    }
}

QWidget* Dialog::control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// The dialog's connections to the old control go with it: a replacement for a button or edit box
// has to report its own clicks or changes. Pointers obtained earlier from control(id) are invalid
// after success.
bool Dialog::bindControl(int id, QWidget* replacement) {
    auto it = m_controls.find(id);
    if (it == m_controls.end() || !replacement) {
        return false;
    }
    QWidget* old = it->second;
    replacement->setParent(old->parentWidget());
    replacement->setGeometry(old->geometry());
    setWidgetText(replacement, widgetText(old));
    // Needed because setParent hides the widget. isHidden() tells the control's own setting,
    // whereas isVisible() would be false for every control while the dialog is still hidden.
    replacement->setVisible(!old->isHidden());
    it->second = replacement;
    delete old;
    return true;
}

std::string Dialog::controlText(int id) const {
    const QWidget* widget = control(id);
    return widget ? widgetText(widget) : std::string();
}

void Dialog::setControlText(int id, const std::string& textUtf8) {
    if (QWidget* widget = control(id)) {
        setWidgetText(widget, textUtf8);
    }
}

Rect Dialog::controlRect(int id) const {
    const QWidget* widget = control(id);
    if (!widget) {
        return {};
    }
    const QRect g = widget->geometry();
    return Rect::fromSize(g.x(), g.y(), g.width(), g.height());
}

void Dialog::showControl(int id, bool show) {
    if (QWidget* widget = control(id)) {
        widget->setVisible(show);
    }
}

void Dialog::onCommand(int id) {
    if (id == kIdOk || id == kIdCancel) {
        endDialog(id);
    }
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        onCommand(kIdCancel);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onCommand(kIdOk);
        return;
    default:
        Window::keyPressEvent(event);
    }
}

void Dialog::closeEvent(QCloseEvent* event) {
    // The dialog hides itself through endDialog; Qt must not hide it behind a running modal loop.
    event->ignore();
    // Noted before the command runs, because the handler may end the run or destroy the dialog. If
    // an override ignores kIdCancel (2), m_ended stays false and the run is ended here with 2; a
    // modeless dialog is left open.
    const bool modalRun = m_modalLoop != nullptr && !m_ended;
    QPointer<Dialog> self(this);
    onCommand(kIdCancel);
    if (self && modalRun && !m_ended) {
        endDialog(kIdCancel);
    }
}

// Tests the same kinds in the same order as setWidgetText, so bindControl can carry a frame's
// title over to a button's caption. A null widget gives the empty text.
std::string widgetText(const QWidget* widget) {
    QString text;
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    } else if (auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
    } else if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        text = edit->text();
    } else if (auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
        text = box->toPlainText();
    } else if (widget) {
        text = widget->windowTitle();
    }
    return text.toStdString();
}

void setWidgetText(QWidget* widget, const std::string& textUtf8) {
    const QString text = toQString(textUtf8);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        box->setPlainText(text);
    } else if (widget) {
        widget->setWindowTitle(text);
    }
}

} // namespace vp
