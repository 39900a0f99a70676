// The program's embedded web browser: a child control that opens addresses, remembers the last
// navigation that began and the last title, tells its owner window about new-window requests
// (1025) and title changes (1026), swallows the scripts errors of every page it loads and never
// shows a context menu. The browser engine is started only when the control first needs it.
// Owned by its parent window; user-interface thread only.
#pragma once

#include "platform/Geometry.h"
#include "platform/Window.h"

#include <QPointer>

#include <functional>
#include <string>

class QVariant;
class QWebEnginePage;
class QWebEngineView;

namespace vp {

class CHtmlCtrl : public Window {
public:
    // Sent to the owner: wParam the control, lParam a NewWindowRequest*. The owner puts the
    // browser that is to show the new window into the request, or sets cancel.
    static constexpr int kMsgNewWindow = 1025;
    // Sent to the owner: wParam the control, lParam a const std::string* with the new title.
    static constexpr int kMsgTitleChange = 1026;
    // Runs after every load so that script errors of the page are swallowed silently.
    static constexpr const char* kSwallowErrorsScript =
        "function fnOnError(){return true;}window.onerror=fnOnError;";

    struct NewWindowRequest {
        CHtmlCtrl* browser = nullptr;
        bool cancel = false;
    };

    explicit CHtmlCtrl(QWidget* parent = nullptr);
    ~CHtmlCtrl() override;

    // A visible child of `parent` in the rectangle, known by the control id.
    bool Create(const Rect& rect, QWidget* parent, int id);
    int controlId() const { return m_controlId; }

    // Opens the address (a URL, or a local path).
    void Navigate(const std::string& address);
    // The address of the last navigation that began; the last title and status text reported.
    const std::string& address() const { return m_address; }
    const std::string& title() const { return m_title; }
    const std::string& statusText() const { return m_statusText; }

    // Reports go to this window; without one nothing is sent and new windows are refused.
    QPointer<Window> owner;
    // A bordered control draws a sunken rim and lets the page show scroll bars; without the
    // border the page fills the control and shows no scroll bars.
    void setBordered(bool on);
    bool bordered() const { return m_bordered; }

    // The browser, made on first use (this starts the engine); null until then.
    QWebEngineView* browser() const { return m_view; }
    QWebEnginePage* page();
    // Runs a script in the page's main frame; `done` gets its result.
    void runScript(const std::string& script, std::function<void(const QVariant&)> done = {});

    // Called after each load with its success, after the error-swallowing script is queued.
    std::function<void(bool ok)> onDocumentComplete;

    // When set, decides every navigation the page begins (in its main frame or a frame within)
    // and the first address of every new window the page asks for: true lets a navigation load
    // here. New windows then never reach the owner: each ends once its address was decided.
    std::function<bool(const std::string& url, bool mainFrame)> navigationFilter;

protected:
    void onPaint(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Page;
    friend class Page;
    class FilteredWindow;

    void ensureBrowser();
    void layoutBrowser();
    QWebEnginePage* newWindowPage();
    QWebEnginePage* filteredWindowPage();
    void navigationBegan(const std::string& address);

    int m_controlId = 0;
    bool m_bordered = true;
    std::string m_address;
    std::string m_title;
    std::string m_statusText;
    QWebEngineView* m_view = nullptr;
    Page* m_page = nullptr;
};

} // namespace vp
