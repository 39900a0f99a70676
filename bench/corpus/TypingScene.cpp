// A word processor with a white page: a title and two paragraphs are there from the start, and a
// third paragraph is typed into it in bursts of characters with pauses between words; the caret
// blinks while nothing is typed and the word count follows.
#include "bench/corpus/CorpusPainting.h"
#include "bench/corpus/Scene.h"

#include <QFontMetricsF>

#include <vector>

namespace vp::corpus {

namespace {

// The page is centred, (1920 - 850) / 2 = 535, and its margins leave 850 - 2 * 72 = 706 pixels for
// text.
constexpr int kPageLeft = 535, kPageWidth = 850, kMargin = 72;
constexpr int kLineHeight = 27;

// The constructor draws an index below 40, the length of this table, so the two have to change
// together.
const char* const kWords[] = {
    "the",     "recording", "keeps", "every", "frame",   "of",       "screen",  "while",
    "a",       "window",    "moves", "and",   "text",    "appears",  "on",      "page",
    "so",      "readers",   "see",   "what",  "changed", "between",  "two",     "moments",
    "without", "waiting",   "for",   "long",  "files",   "small",    "enough",  "to",
    "share",   "in",        "chat",  "today", "we",      "measured", "colours", "sharp"};

// Lines of `text` wrapped at word boundaries to fit `width` in `font`; each line keeps its
// trailing space so that the lengths add up to the text's.
std::vector<QString> wrap(const QString& text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    std::vector<QString> lines;
    QString line;
    for (const QString& word : text.split(' ')) {
        const QString next = line + word + ' ';
        // The trailing space is left out of the measurement, so a word that just fits is not
        // pushed down. A word wider than the whole width gets a line to itself, because an empty
        // line is never broken.
        if (!line.isEmpty() && metrics.horizontalAdvance(next.trimmed()) > width) {
            lines.push_back(line);
            line = word + ' ';
        } else {
            line = next;
        }
    }
    lines.push_back(line);
    // For "aa bb" broken after "aa" the lines are "aa " and "bb", 3 + 2 characters like the text's
    // 5. paint relies on this sum when it spreads the typed characters over the lines.
    lines.back().chop(1); // the text ends without a space
    return lines;
}

// Chinese text has no spaces: it wraps after any character.
std::vector<QString> wrapCharacters(const QString& text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    // Starting with one line keeps back() valid from the first character; empty text gives one
    // empty line.
    std::vector<QString> lines(1);
    for (const QChar character : text) {
        if (!lines.back().isEmpty() && metrics.horizontalAdvance(lines.back() + character) > width)
            lines.emplace_back();
        lines.back() += character;
    }
    return lines;
}

// All random draws and line breaking happen in the constructor; paint only reads the results, so
// frames can be painted in any order.
class TypingScene : public Scene {
public:
    TypingScene() {
        // One generator supplies first the words and then the bursts, so a change to the word loop
        // also changes the typing rhythm. The fonts must be loaded by now, as wrapping measures
        // text with them.
        Rng rng(53);
        QString typed;
        while (typed.size() < 460) {
            QString word = QString::fromLatin1(kWords[rng.below(40)]);
            // A capital opens the text and follows each full stop, which comes after one word in
            // nine on average.
            if (typed.isEmpty() || typed.endsWith(". "))
                word[0] = word[0].toUpper();
            typed += word;
            typed += rng.below(9) == 0 ? ". " : " ";
        }
        // Drops the space after the last word, as wrap expects.
        m_typed = typed.trimmed();
        const QFont body = SansFont(17);
        m_typedLines = wrap(m_typed, body, kPageWidth - 2 * kMargin);
        // Each paragraph is wrapped in the font that paint draws it with, which paint picks by
        // position: index 1 is the Chinese one.
        m_given = {
            wrap(QStringLiteral("Screen recordings are how most of us explain a problem to a "
                                "colleague: a few seconds of a window, a menu, a line of code. "
                                "They have to be small enough to send and sharp enough to read."),
                 body, kPageWidth - 2 * kMargin),
            wrapCharacters(
                QStringLiteral("这份笔记记录了本周的测试结果：在同样的文件大小下，画面越清楚越好。"
                               "下面是第三段，正在输入。"),
                CjkFont(17), kPageWidth - 2 * kMargin)};
        // Typing in bursts: a few characters a frame inside a word, pauses after some words.
        int count = 0;
        for (int frame = 0; frame < frameCount(); ++frame) {
            // Nothing is typed in the first six frames, which show the page at rest.
            if (frame >= 6) {
                // One frame in six on average is a pause, wherever the word stands; the others add
                // one to four characters.
                const int burst = rng.below(6) == 0 ? 0 : 1 + rng.below(4);
                // The cap keeps the count a valid length of m_typed. The 94 typing frames add at
                // most 376 characters and the text has at least 459, so the scene ends in
                // mid-typing.
                count = std::min<int>(count + burst, static_cast<int>(m_typed.size()));
            }
            m_shown.push_back(count);
        }
    }

    int frameCount() const override { return 10 * kFramesPerSecond; }

    void paint(QImage& screen, int index) const override {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(screen.rect(), QColor(226, 228, 232));
        // Title bar, toolbar and ruler.
        PaintAppTitle(painter, QColor(43, 87, 154), Qt::white,
                      QStringLiteral("Weekly notes.odt — Writer"));
        painter.fillRect(QRect(0, 36, kScreenWidth, 58), QColor(246, 246, 248));
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 22; ++i) {
            painter.setBrush(i % 5 == 0 ? QColor(70, 110, 180) : QColor(120, 124, 132));
            // Each group of five buttons is followed by 18 extra pixels: button 4 starts at 180,
            // button 5 at 238.
            painter.drawRoundedRect(QRect(20 + i * 40 + (i / 5) * 18, 50, 26, 26), 4, 4);
        }
        painter.fillRect(QRect(0, 94, kScreenWidth, 22), QColor(236, 236, 238));
        painter.setPen(QColor(130, 130, 130));
        // A tick every 19 pixels, with every fifth, at multiples of 95, drawn taller.
        for (int x = kPageLeft; x <= kPageLeft + kPageWidth; x += 19)
            painter.drawLine(x, 108, x, (x - kPageLeft) % 95 == 0 ? 98 : 104);

        // Taller than what is left of the screen, so the page runs off the bottom edge and the
        // status bar covers its last visible rows.
        const QRect page(kPageLeft, 130, kPageWidth, kScreenHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.drawRect(page.translated(4, 4));
        painter.fillRect(page, Qt::white);

        const int left = kPageLeft + kMargin;
        // y is the baseline of the next line and moves down through everything drawn below.
        int y = page.top() + 80;
        painter.setPen(QColor(25, 25, 25));
        painter.setFont(SansFont(30, true));
        painter.drawText(QPoint(left, y), QStringLiteral("Weekly notes"));
        painter.setFont(CjkFont(20));
        painter.setPen(QColor(90, 90, 90));
        y += 38;
        painter.drawText(QPoint(left, y), QStringLiteral("每周笔记 · 第一周"));
        y += 50;
        painter.setPen(QColor(30, 30, 30));
        for (size_t p = 0; p < m_given.size(); ++p) {
            painter.setFont(p == 1 ? CjkFont(17) : SansFont(17));
            for (const QString& line : m_given[p]) {
                painter.drawText(QPoint(left, y), line);
                y += kLineHeight;
            }
            y += 16;
        }

        // The paragraph being typed, as far as it has got.
        const QFont body = SansFont(17);
        const QFontMetricsF metrics(body);
        painter.setFont(body);
        // Characters still to be placed. With 100 shown and a first line of 80, that line is drawn
        // whole and the second gets 20. With none shown, the loop ends at once and the caret waits
        // at the left margin.
        int leftOver = m_shown[static_cast<size_t>(index)];
        double caretX = left;
        int caretY = y;
        for (const QString& line : m_typedLines) {
            if (leftOver <= 0)
                break;
            const QString part = line.left(leftOver);
            painter.drawText(QPoint(left, y), part);
            // The width includes a trailing space, so the caret moves on when a space is typed.
            caretX = left + metrics.horizontalAdvance(part);
            caretY = y;
            leftOver -= static_cast<int>(line.size());
            // With exactly 80 shown the caret stays at the end of the first line until another
            // character arrives.
            if (leftOver > 0)
                y += kLineHeight;
        }
        // Frame 0 has no predecessor, and the test on index keeps it from reading before the start
        // of m_shown.
        const bool typing = index > 0 && m_shown[static_cast<size_t>(index)] !=
                                             m_shown[static_cast<size_t>(index - 1)];
        // At rest the caret is on for five frames and off for five, half a second each; while
        // characters arrive it stays on.
        if (typing || (index / 5) % 2 == 0)
            painter.fillRect(QRectF(caretX + 1, caretY - 18, 1.5, 23), QColor(20, 20, 20));

        // Status bar with the word count.
        const int words = static_cast<int>(m_typed.left(m_shown[static_cast<size_t>(index)])
                                               .split(' ', Qt::SkipEmptyParts)
                                               .size());
        painter.fillRect(QRect(0, kScreenHeight - 26, kScreenWidth, 26), QColor(240, 240, 242));
        painter.setPen(QColor(70, 70, 70));
        painter.setFont(SansFont(12));
        // 64 and 380 are fixed starting counts, so editing the given paragraphs does not change
        // them.
        painter.drawText(QRect(16, kScreenHeight - 26, 800, 26), Qt::AlignVCenter,
                         QString::asprintf("Page 1 of 1    %d words, %d characters    English (UK)",
                                           64 + words, 380 + m_shown[static_cast<size_t>(index)]));
    }

private:
    QString m_typed;
    // m_typed broken into lines whose lengths add up to its own.
    std::vector<QString> m_typedLines;
    std::vector<std::vector<QString>> m_given;
    std::vector<int> m_shown; // characters of m_typed on the page, by frame
};

} // namespace

std::unique_ptr<Scene> MakeTypingScene() {
    return std::make_unique<TypingScene>();
}

} // namespace vp::corpus
