// A dialog built from a template table: it creates the numbered controls, finds them by id, lets
// owner-drawn controls take a control's place, turns button clicks into commands and runs modal or
// modeless. Owned by its creator (or its parent widget); user-interface thread only.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/Window.h"

#include <QPointer>

#include <map>
#include <string>

class QEventLoop;

namespace vp {

class Dialog : public Window {
public:
    // A top-level dialog (owned by `parent` when given) unless `flags` says otherwise; nothing is
    // created before create() or doModal().
    explicit Dialog(DialogTemplate dialogTemplate, QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::Dialog);
    ~Dialog() override;

    // Builds the window and its controls once, then runs onInitDialog; leaves the dialog hidden.
    void create();
    bool isCreated() const { return m_created; }
    // Creates if needed, shows the dialog application-modal and returns the endDialog result.
    int doModal();
    // The window the dialog belongs to while it runs (the recorder panel): the window manager keeps
    // the dialog above it, and above everything when that window stays on top of the others.
    void setOwner(QWidget* owner) { m_owner = owner; }
    QWidget* owner() const { return m_owner; }
    // Hides the dialog; a modal run returns `result`.
    void endDialog(int result);

    const DialogTemplate& dialogTemplate() const { return m_template; }
    QWidget* control(int id) const;
    // Puts `replacement` in the place of control `id`: it takes the control's parent, rectangle,
    // visibility and text, and the control is destroyed. False when there is no such control.
    bool bindControl(int id, QWidget* replacement);
    std::string controlText(int id) const;
    void setControlText(int id, const std::string& textUtf8);
    Rect controlRect(int id) const; // in client coordinates; empty when there is no such control
    void showControl(int id, bool show);

    void onCommand(int id) override; // kIdOk and kIdCancel end the dialog with their id

protected:
    virtual void onInitDialog() {}
    // The user changed the text of edit box `id`.
    virtual void onEditChange(int /*id*/) {}

    void keyPressEvent(QKeyEvent* event) override; // Enter: kIdOk, Esc: kIdCancel
    // Closing by the window manager (close box, Alt+F4) is Cancel: the dialog's own cancel handling
    // runs, and a modal run ends with kIdCancel even when that handling leaves the dialog open.
    void closeEvent(QCloseEvent* event) override;

private:
    DialogTemplate m_template;
    std::map<int, QWidget*> m_controls;
    bool m_created = false;
    QEventLoop* m_modalLoop = nullptr;
    QPointer<QWidget> m_owner;
    int m_result = 0;
    bool m_ended = false;
};

// The text of any control or window: caption, label text, edit text or window title.
std::string widgetText(const QWidget* widget);
void setWidgetText(QWidget* widget, const std::string& textUtf8);

} // namespace vp
