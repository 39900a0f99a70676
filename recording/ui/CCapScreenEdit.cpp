/*
 * Turns a plain-text editor into a passive label that paints its own background and title beneath
 * the base class's text. The text is replaced whole by setText, or in part by replaceToLineEnd,
 * which relies on the positions of the text set before. Pointer moves over the box reach jump,
 * which picks between two places computed from m_monitor.
 */
#include "recording/ui/CCapScreenEdit.h"

#include "platform/Window.h"
#include "platform/qt/Translations.h"
#include "toolkit/ui/TextRenderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace vp {

namespace {

const TextStyle kTitleStyle = {
    .face = "微软雅黑",
    .size = 16,
    .renderingHint = 4,
    .shadow = false,
    .bold = true,
    .colour = 0x83C02E, // RGB(131, 192, 46)
    .alignment = 4,
};

} // namespace

CCapScreenEdit::CCapScreenEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setCursorWidth(0);
    setFocusPolicy(Qt::NoFocus); // keys belong to the picker (Esc)
    setMouseTracking(true);
    // Mouse events arrive at the viewport, so without tracking there, moves with no button held
    // would go unnoticed.
    viewport()->setMouseTracking(true);
    // The dark background is painted below the text, which is white on nothing.
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    QFont font = TextFont("宋体", 12, false);
    font.setPointSize(9);
    setFont(font);
    document()->setDocumentMargin(2);
}

void CCapScreenEdit::jump() {
    const int left = m_monitor.x() + 10;
    // With a monitor at x 0 and 1920 wide, the box alternates between 10 and 1740; from any other
    // x it goes to 10.
    move(x() == left ? m_monitor.x() + m_monitor.width() - 180 : left, m_monitor.y() + 10);
}

void CCapScreenEdit::setText(const std::string& textUtf8) {
    setPlainText(QString::fromStdString(textUtf8));
    moveCursor(QTextCursor::Start);
    ensureCursorVisible();
}

void CCapScreenEdit::replaceToLineEnd(int position, const std::string& replacement) {
    QTextCursor cursor(document());
    // Counted in the document's UTF-16 units, not in UTF-8 bytes.
    cursor.setPosition(position);
    // The selection stops before the line break, so the lines below survive the insertion, which
    // replaces what is selected.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(replacement));
}

void CCapScreenEdit::mouseMoveEvent(QMouseEvent* event) {
    jump();
    // Handled here: passed on to the picker, the move would land on the box's new place and
    // send it back.
    event->accept();
}

void CCapScreenEdit::focusInEvent(QFocusEvent* event) {
    setCursorWidth(0);
    QPlainTextEdit::focusInEvent(event);
}

void CCapScreenEdit::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the base class opens its own on the same
        // viewport.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), QColor::fromRgb(kDarkBackground));
        DrawText(painter, translatedText("Recording", "选择录像区域"), kTitleStyle, 0, 0, 140, 30);
    }
    QPlainTextEdit::paintEvent(event);
}

} // namespace vp
