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

    // The two places it alternates between: x = 10 and x = screenWidth - 180 (logical pixels).
    void setScreenWidth(int screenWidth) { m_screenWidth = screenWidth; }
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
    int m_screenWidth = 0;
};

} // namespace vp
