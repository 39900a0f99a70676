// The read-only text box in a corner of the region picker: the title on a dark background, the
// colour under the pointer and the instructions. It jumps to the other side of the screen when the
// pointer comes over it, so it never hides what the user is picking. Owned by the picker dialog;
// user-interface thread.
#pragma once

#include <QPlainTextEdit>

#include <string>

namespace vp {

class CCapScreenEdit : public QPlainTextEdit {
public:
    explicit CCapScreenEdit(QWidget* parent = nullptr);

    // The monitor it stays on, in the picker's coordinates (logical pixels): it alternates
    // between 10 pixels in from the monitor's top-left and 180 in from its right edge, so that on
    // a picker over several monitors it is where one is, not in a gap between them.
    void setMonitor(const QRect& monitor) { m_monitor = monitor; }
    void jump();

    // The whole text, its lines separated by "\n"; shown from its start.
    void setText(const std::string& textUtf8);
    // Puts `replacement` in place of the text from `position` to the end of that line.
    void replaceToLineEnd(int position, const std::string& replacement);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_monitor;
};

} // namespace vp
