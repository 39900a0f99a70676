/*
 * Puts the program's icon in the tray and turns clicks on it and on its menu into calls of the
 * callbacks its owner sets; an unset callback is skipped. Create has to run first, since without a
 * tray icon ShowRecordingState does nothing. A tray click arrives in onTrayActivated, which calls
 * showPanel or builds the menu, and a menu choice comes back queued on the frame. The menu's quit
 * and a close event both end in CloseFrame, where m_closed lets the shutdown run once.
 */
#include "app/ui/CMainFrame.h"

#include "platform/Desktop.h"
#include "platform/Resources.h"
#include "platform/qt/Translations.h"

#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <algorithm>

namespace vp {

QIcon RecordingIcon(const QIcon& idle) {
    QPixmap picture = idle.pixmap(32, 32);
    // An idle icon without a picture still gets its dot, drawn on a transparent square.
    if (picture.isNull()) {
        picture = QPixmap(32, 32);
        picture.fill(Qt::transparent);
    }
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0xFF, 0, 0));
    // For a 32 pixel picture d is 16 and the dot starts at 32 - 16 - 1 = 15, which leaves one
    // pixel at the edge for the white outline.
    const int d = picture.width() / 2;
    painter.drawEllipse(QRect(picture.width() - d - 1, picture.height() - d - 1, d, d));
    painter.end();
    return QIcon(picture);
}

std::string CutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // Nine bytes of three-byte characters cut to 7: byte 7 continues the third character, so end
    // steps back to 6 and two whole characters stay.
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

CMainFrame::CMainFrame(std::string displayName)
    : Window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_displayName(std::move(displayName)) {}

CMainFrame::~CMainFrame() {
    removeTrayIcon();
}

void CMainFrame::Create() {
    // No minimise button and no menu bar; the frame is never shown anyway.
    setText(m_displayName + " V0.1");
    m_idleIcon = loadIconResource(kTrayIconResource);
    m_tray = std::make_unique<QSystemTrayIcon>(m_idleIcon);
    m_tray->setToolTip(QString::fromStdString(CutUtf8(m_displayName, kTipMaxBytes)));
    QObject::connect(m_tray.get(), &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) { onTrayActivated(reason); });
    m_tray->show();
}

void CMainFrame::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        if (showPanel)
            showPanel();
    } else if (reason == QSystemTrayIcon::Context) {
        trackTrayMenu();
    }
}

void CMainFrame::ShowRecordingState(bool recording) {
    if (!m_tray)
        return;
    const std::string suffix = translatedText("App", " - 录像中");
    // The suffix is kept whole and the name gives way: a 12-byte suffix leaves it 127 - 12 = 115
    // bytes. The min keeps the unsigned subtraction from wrapping when a translation is longer
    // than the limit.
    const std::string tip =
        recording
            ? CutUtf8(m_displayName, kTipMaxBytes - std::min(suffix.size(), kTipMaxBytes)) + suffix
            : CutUtf8(m_displayName, kTipMaxBytes);
    m_tray->setToolTip(QString::fromStdString(tip));
    m_tray->setIcon(recording ? RecordingIcon(m_idleIcon) : m_idleIcon);
}

QMenu* CMainFrame::openMenu() const {
    return m_menu.data();
}

void CMainFrame::trackTrayMenu() {
    // m_menu turns null by itself when the closed menu is deleted, so this holds only while one is
    // open.
    if (m_menu)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(QString::fromStdString(translatedText("App", "菜单")));
    // Each item acts once the menu has finished with its click, the quit closing the menu itself.
    // Queued on the frame, so nothing runs for a frame that is gone.
    const auto onChosen = [this, menu](const std::string& text, std::function<void()> act) {
        QObject::connect(menu->addAction(QString::fromStdString(text)), &QAction::triggered, this,
                         std::move(act), Qt::QueuedConnection);
    };
    onChosen(translatedText("App", "弹出"), [this] {
        if (showPanel)
            showPanel();
    });
    if (recordingRuns && recordingRuns()) {
        onChosen(translatedText("App", "取消录像"), [this] {
            if (cancelRecording)
                cancelRecording();
        });
    }
    onChosen(translatedText("App", "退出"), [this] { CloseFrame(); });
    m_menu = menu;
    // Left-aligned at the pointer; the menu is destroyed once it closes.
    menu->popup(QCursor::pos());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    event->accept();
    CloseFrame();
}

void CMainFrame::CloseFrame() {
    if (m_closed)
        return;
    // Set before the calls below, so a close they set off returns at once.
    m_closed = true;
    removeTrayIcon();
    if (m_menu)
        m_menu->close();
    if (onClosed)
        onClosed();
}

void CMainFrame::removeTrayIcon() {
    // The destructor comes here again after CloseFrame, when the icon is already gone.
    if (m_tray) {
        m_tray->hide();
        m_tray.reset();
    }
}

} // namespace vp
