/*
 * Wraps a Qt WebEngine view in a child control and routes the engine's events to the control's
 * owner and callbacks. The view and page are made together by ensureBrowser, which Navigate, page
 * and runScript call first, so the other methods must cope with their absence. Page passes each
 * navigation to the filter, if set, before recording its address, and sends new windows either to
 * the owner or, with a filter, to a short-lived FilteredWindow. The border setting ties together
 * painting, the view's geometry and the scroll bars.
 */
#include "web/ui/CHtmlCtrl.h"

#include "web/ui/WebEngine.h"

#include <QPainter>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace vp {

namespace {
constexpr int kBorderWidth = 2;

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Pages may show what they are given, but never read other local files or reach the network
// from a local document.
void restrictLocalContent(QWebEnginePage* page) {
    // Both attributes are set explicitly rather than left to the engine's defaults. FilteredWindow
    // applies them as well, so its pages follow the same limits.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}
} // namespace

// The engine's page with the control's hooks: where navigations begin, new windows, and no
// console output of the pages' scripts.
class CHtmlCtrl::Page : public QWebEnginePage {
public:
    Page(CHtmlCtrl* control, QObject* parent) : QWebEnginePage(parent), m_control(control) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // The filter gets the percent-encoded form of the address, so it can be compared with
        // escaped addresses. A refused navigation returns before navigationBegan, which leaves the
        // recorded address as it was.
        if (m_control && m_control->navigationFilter &&
            !m_control->navigationFilter(url.toEncoded().toStdString(), isMainFrame))
            return false;
        if (isMainFrame && m_control)
            m_control->navigationBegan(url.toString().toStdString());
        return true;
    }
    QWebEnginePage* createWindow(WebWindowType) override {
        // The filter takes precedence over the owner. In the last case a null page makes the
        // engine drop the new window.
        if (m_control && m_control->navigationFilter)
            return m_control->filteredWindowPage();
        return m_control ? m_control->newWindowPage() : nullptr;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

private:
    // The guarded pointer turns null when the control is destroyed, hence the checks before each
    // use.
    QPointer<CHtmlCtrl> m_control;
};

// A new window of a filtered control: shows nothing, hands its first address to the filter and
// goes away.
class CHtmlCtrl::FilteredWindow : public QWebEnginePage {
public:
    FilteredWindow(CHtmlCtrl* control, QWebEngineProfile* profile)
        : QWebEnginePage(profile, control), m_control(control) {
        restrictLocalContent(this);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        // The filter's answer is ignored because nothing is loaded here either way; a filter that
        // wants the address opened elsewhere must do that itself during the call. m_decided keeps
        // it to one call if another navigation arrives before the deletion.
        if (!m_decided && m_control && m_control->navigationFilter)
            m_control->navigationFilter(url.toEncoded().toStdString(), true);
        m_decided = true;
        // The engine is still inside a call on this page, so it is deleted later from the event
        // loop and not at once.
        deleteLater();
        return false;
    }

private:
    QPointer<CHtmlCtrl> m_control;
    bool m_decided = false;
};

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : Window(parent) {
    setEraseColour(kDarkBackground);
}

CHtmlCtrl::~CHtmlCtrl() {
    // The page goes before its view, which the engine expects.
    delete m_page;
    // The page was a child of the view, and deleting it took it off the view's list, so it is not
    // deleted twice. The view itself goes with the control's children.
    m_page = nullptr;
}

bool CHtmlCtrl::Create(const Rect& rect, QWidget* parent, int id) {
    if (parent == nullptr)
        return false;
    setParent(parent);
    m_controlId = id;
    setGeometry(rect.left, rect.top, rect.width(), rect.height());
    // setParent hides a widget, so it has to be shown again even if it was visible before.
    show();
    return true;
}

void CHtmlCtrl::Navigate(const std::string& address) {
    ensureBrowser();
    m_address = address;
    m_view->load(QUrl::fromUserInput(toQString(address)));
}

void CHtmlCtrl::setBordered(bool on) {
    // Before the browser exists only the flag is kept; ensureBrowser applies it to the new page.
    m_bordered = on;
    if (m_page)
        m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, on);
    layoutBrowser();
    update();
}

QWebEnginePage* CHtmlCtrl::page() {
    ensureBrowser();
    return m_page;
}

void CHtmlCtrl::runScript(const std::string& script, std::function<void(const QVariant&)> done) {
    ensureBrowser();
    // Counted when handed over, not when finished. The error-swallowing script goes straight to
    // the page and so leaves the count alone.
    ++m_scriptsRun;
    if (done)
        m_page->runJavaScript(toQString(script), std::move(done));
    else
        m_page->runJavaScript(toQString(script));
}

void CHtmlCtrl::ensureBrowser() {
    if (m_view)
        return;
    PrepareWebEngine();
    m_view = new QWebEngineView(this);
    // The view is the page's parent and so owns it. Colour and settings are set before setPage, so
    // the page is never shown without them.
    m_page = new Page(this, m_view);
    m_page->setBackgroundColor(QColor(0x27, 0x27, 0x27));
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, m_bordered);
    restrictLocalContent(m_page);
    m_view->setPage(m_page);
    // The page never shows the browser's context menu.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        // The title is stored before the owner hears of it, so title() is already current inside
        // that call.
        m_title = title.toStdString();
        if (owner)
            owner->browserTitleChanged(*this, m_title);
    });
    QObject::connect(m_page, &QWebEnginePage::linkHovered, this,
                     [this](const QString& url) { m_statusText = url.toStdString(); });
    QObject::connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_page->runJavaScript(QString::fromLatin1(kSwallowErrorsScript));
        if (onDocumentComplete)
            onDocumentComplete(ok);
    });
    layoutBrowser();
    m_view->show();
}

void CHtmlCtrl::layoutBrowser() {
    if (!m_view)
        return;
    QRect area = rect();
    // The view is drawn over the control, so it must stay clear of the rim. A bordered control of
    // 100 by 80 gives the view 96 by 76 at (2, 2).
    if (m_bordered)
        area.adjust(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
    m_view->setGeometry(area);
}

QWebEnginePage* CHtmlCtrl::newWindowPage() {
    // Asking the chosen browser for its page starts its engine if it has none yet.
    CHtmlCtrl* browser = owner ? owner->browserForNewWindow(*this) : nullptr;
    return browser ? browser->page() : nullptr;
}

QWebEnginePage* CHtmlCtrl::filteredWindowPage() {
    // The window shares this page's profile and is a child of the control, so it cannot outlive it
    // even if no address ever comes.
    return new FilteredWindow(this, m_page->profile());
}

void CHtmlCtrl::navigationBegan(const std::string& address) {
    m_address = address;
}

void CHtmlCtrl::onPaint(QPainter& painter) {
    if (!m_bordered)
        return;
    // A sunken rim: dark along the top and left, light along the bottom and right.
    const int w = width();
    const int h = height();
    // The top and left edges get two lines each, the bottom and right edges one, which is drawn
    // last and so takes the shared corners.
    painter.fillRect(0, 0, w, 1, QColor(0x40, 0x40, 0x40));
    painter.fillRect(0, 0, 1, h, QColor(0x40, 0x40, 0x40));
    painter.fillRect(1, 1, w - 2, 1, QColor(0x10, 0x10, 0x10));
    painter.fillRect(1, 1, 1, h - 2, QColor(0x10, 0x10, 0x10));
    painter.fillRect(0, h - 1, w, 1, QColor(0x80, 0x80, 0x80));
    painter.fillRect(w - 1, 0, 1, h, QColor(0x80, 0x80, 0x80));
}

void CHtmlCtrl::resizeEvent(QResizeEvent* event) {
    Window::resizeEvent(event);
    layoutBrowser();
}

} // namespace vp
