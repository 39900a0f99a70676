// An editor in a dark theme, full screen: a file tree, tabs, line numbers, syntax colours and a
// minimap; the text scrolls up by one line every frame, the status bar follows.
#include "bench/corpus/CorpusPainting.h"
#include "bench/corpus/Scene.h"

#include <QFontMetrics>

#include <vector>

namespace vp::corpus {

namespace {

constexpr int kLineHeight = 21;
constexpr int kTopBars = 72; // title bar and tab bar
constexpr int kStatusHeight = 24;
constexpr int kTreeRight = 308;
constexpr int kTextLeft = 380;
constexpr int kMinimapWidth = 120;

// A run of text in one colour. Spaces, indentation included, are part of the text, so drawing the
// tokens of a line end to end gives the right gaps.
struct Token {
    QString text;
    QColor colour;
};
using Line = std::vector<Token>;

const QColor kKeyword(86, 156, 214), kType(78, 201, 176), kString(206, 145, 120),
    kComment(106, 153, 85), kNumber(181, 206, 168), kFunction(220, 220, 170),
    kIdentifier(156, 220, 254), kPunct(212, 212, 212);

// The constructor picks from these four tables with literal counts (20, 7, 12 and 18). Change a
// count there together with its table: too large a count reads past the end, too small a one
// leaves words unused.
const char* const kWords[] = {"frame", "width",  "height", "pixels", "palette", "count", "limit",
                              "index", "offset", "buffer", "colour", "scale",   "delay", "bytes",
                              "run",   "pass",   "store",  "clip",   "row",     "column"};
const char* const kTypes[] = {"int32_t", "size_t", "uint8_t", "double", "auto", "bool", "float"};
const char* const kFunctions[] = {"resize", "fill",  "encode", "decode",  "push_back", "measure",
                                  "clamp",  "write", "flush",  "reserve", "find",      "scaleInto"};
const char* const kCommentWords[] = {"keep",  "the",    "last",  "row",    "so",  "that",
                                     "every", "pass",   "reads", "pixels", "in",  "order",
                                     "once",  "before", "we",    "grow",   "the", "buffer"};

// Generates its source text once, in the constructor, and afterwards only reads it. A picture
// depends on nothing but that text and the frame index, so frames can be painted in any order. The
// index is also the first visible line: it moves the text, the minimap's slider and the line
// number in the status bar, while the title, file tree and tabs stay as they are.
class CodeScene : public Scene {
public:
    CodeScene() {
        // The seed is fixed and every choice below draws from this one generator, so adding,
        // removing or moving a draw changes the text that follows it.
        Rng rng(31);
        // Number of blocks open at this point, which sets the indentation at four spaces each. It
        // stays between 0 and 4.
        int depth = 0;
        while (m_lines.size() < 260) {
            const QString indent(depth * 4, ' ');
            auto word = [&] { return QString::fromLatin1(kWords[rng.below(20)]); };
            auto type = [&] { return QString::fromLatin1(kTypes[rng.below(7)]); };
            auto call = [&] { return QString::fromLatin1(kFunctions[rng.below(12)]); };
            // Outside a block only a function header can follow. That opens a block, so the
            // closing brace of kind 8 never takes the depth below 0.
            int kind = depth == 0 ? 0 : 1 + rng.below(9);
            if (depth >= 3 && rng.below(4) == 0) // deep blocks close soon
                kind = 8;
            Line line;
            if (kind == 0) {
                line = {{type() + " ", kType}, {"Engine::", kType},  {call(), kFunction},
                        {"(", kPunct},         {"const ", kKeyword}, {type() + "& ", kType},
                        {word(), kIdentifier}, {") {", kPunct}};
                ++depth;
            } else if (kind == 1 && depth < 4) {
                line = {{indent + "if ", kKeyword},
                        {"(", kPunct},
                        {word(), kIdentifier},
                        {" < ", kPunct},
                        {QString::number(rng.below(4096)), kNumber},
                        {") {", kPunct}};
                ++depth;
            } else if (kind == 2 && depth < 4) {
                line = {{indent + "for ", kKeyword},
                        {"(", kPunct},
                        {"int ", kType},
                        {"i", kIdentifier},
                        {" = ", kPunct},
                        {"0", kNumber},
                        {"; i < ", kPunct},
                        {word(), kIdentifier},
                        {".size(); ++i) {", kPunct}};
                ++depth;
            } else if (kind == 3 || (kind <= 2 && depth >= 4)) {
                // Kinds 1 and 2 end up here once four blocks are open, which is what caps the
                // nesting. The comment gets 3 to 10 words.
                QString text = indent + "//";
                for (int n = 3 + rng.below(8); n > 0; --n)
                    text += " " + QString::fromLatin1(kCommentWords[rng.below(18)]);
                line = {{text, kComment}};
            } else if (kind == 4) {
                line = {{indent + "return ", kKeyword},
                        {word(), kIdentifier},
                        {".", kPunct},
                        {call(), kFunction},
                        {"(\"", kPunct},
                        {word() + " " + word(), kString},
                        {"\");", kPunct}};
            } else if (kind == 5 || kind == 6) {
                line = {{indent + type() + " ", kType},
                        {word(), kIdentifier},
                        {" = ", kPunct},
                        {call(), kFunction},
                        {"(", kPunct},
                        {word(), kIdentifier},
                        {", ", kPunct},
                        {QString::number(rng.below(100)), kNumber},
                        {");", kPunct}};
            } else if (kind == 7) {
                line = {{indent + word(), kIdentifier},
                        {"[i] = ", kPunct},
                        {word(), kIdentifier},
                        {" * ", kPunct},
                        {QString::number(rng.below(9) + 2), kNumber},
                        {";", kPunct}};
            } else if (kind == 8) {
                // The depth drops before the indent is built, so the brace lines up with the line
                // that opened the block: closing from depth 2 writes 4 spaces, as the opener did
                // at depth 1.
                --depth;
                line = {{QString(depth * 4, ' ') + "}", kPunct}};
                // The end of a function adds two lines, the brace here and the emptied line below,
                // which leaves a blank line between functions. The text can therefore end with 261
                // lines instead of 260.
                if (depth == 0)
                    m_lines.push_back(line), line = {};
            } else {
                line = {};
            }
            m_lines.push_back(line);
        }
    }

    // Tied to the length of the text: frame i shows the lines from i on, so the last frame needs
    // frameCount() - 1 lines plus a screenful. A longer scene needs a higher line count in the
    // constructor.
    int frameCount() const override { return 10 * kFramesPerSecond; }

    void paint(QImage& screen, int index) const override {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(screen.rect(), QColor(30, 30, 30));
        // Title bar, activity bar and file tree stay still.
        PaintAppTitle(painter, QColor(50, 50, 52), QColor(204, 204, 204),
                      QStringLiteral("Engine.cpp — gifmaking — Editor"));
        // This bar and the tree's background run to the bottom of the screen; the status bar,
        // painted last, covers their lower end.
        painter.fillRect(QRect(0, 36, 48, kScreenHeight - 36), QColor(51, 51, 51));
        for (int i = 0; i < 5; ++i)
            painter.fillRect(QRect(12, 52 + i * 48, 24, 24),
                             i == 0 ? QColor(230, 230, 230) : QColor(130, 130, 130));
        painter.fillRect(QRect(48, 36, kTreeRight - 48, kScreenHeight - 36), QColor(37, 37, 38));
        painter.setFont(SansFont(13));
        const char* const files[] = {
            "CMakeLists.txt", "ClipFile.cpp", "ClipFile.h", "Engine.cpp",   "Engine.h",
            "GifWriter.cpp",  "GifWriter.h",  "Lzw.cpp",    "Lzw.h",        "Octree.cpp",
            "Octree.h",       "Palette.cpp",  "Palette.h",  "SizeLoop.cpp", "SizeLoop.h"};
        for (int i = 0; i < 15; ++i) {
            const QRect row(48, 70 + i * 22, kTreeRight - 48, 22);
            if (i == 3)
                painter.fillRect(row, QColor(55, 55, 61));
            painter.setPen(i == 3 ? QColor(255, 255, 255) : QColor(190, 190, 190));
            painter.drawText(row.adjusted(28, 0, 0, 0), Qt::AlignVCenter,
                             QString::fromLatin1(files[i]));
        }
        // Tabs.
        painter.fillRect(QRect(kTreeRight, 36, kScreenWidth - kTreeRight, 36), QColor(37, 37, 38));
        // Same colour as the editor's background, so the open tab merges with the text area below
        // it. It names the file that is highlighted in the tree, row 3.
        painter.fillRect(QRect(kTreeRight, 36, 160, 36), QColor(30, 30, 30));
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(QRect(kTreeRight + 16, 36, 140, 36), Qt::AlignVCenter,
                         QStringLiteral("Engine.cpp"));
        painter.setPen(QColor(150, 150, 150));
        painter.drawText(QRect(kTreeRight + 176, 36, 140, 36), Qt::AlignVCenter,
                         QStringLiteral("Engine.h"));

        // The text, one line further down the file each frame.
        const int textBottom = kScreenHeight - kStatusHeight;
        // One row more than fits whole, so that a partly visible line fills the bottom. With a
        // screen 1080 high, 984 / 21 gives 46, plus 1 is 47 rows; the last starts at y 1042 and is
        // cut at 1056.
        const int visible = (textBottom - kTopBars) / kLineHeight + 1;
        const QFont mono = MonoFont(15);
        const QFontMetrics metrics(mono);
        painter.setFont(mono);
        // Cuts off the last row at the status bar, and long lines and the caret's highlight, which
        // is drawn wider than the space left, at the minimap.
        painter.setClipRect(QRect(kTreeRight, kTopBars, kScreenWidth - kTreeRight - kMinimapWidth,
                                  textBottom - kTopBars));
        for (int row = 0; row < visible; ++row) {
            // Zero-based line of the text, used below as an unchecked index: index + visible must
            // not exceed m_lines.size().
            const int number = index + row;
            const int top = kTopBars + 4 + row * kLineHeight;
            if (number == 24) // the caret's line keeps its highlight as it scrolls
                painter.fillRect(QRect(kTreeRight, top, kScreenWidth, kLineHeight),
                                 QColor(42, 45, 46));
            const int baseline = top + metrics.ascent() + 2;
            painter.setPen(number == 24 ? QColor(198, 198, 198) : QColor(110, 118, 129));
            // The box is 52 pixels wide and right-aligned, so the numbers end at x 360, 20 pixels
            // short of the text.
            painter.drawText(QRect(kTreeRight, top, kTextLeft - kTreeRight - 20, kLineHeight),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(number + 1));
            int x = kTextLeft;
            for (const Token& token : m_lines[static_cast<size_t>(number)]) {
                painter.setPen(token.colour);
                painter.drawText(QPoint(x, baseline), token.text);
                // The advance comes from the metrics of the font set on the painter above;
                // measuring with another font would make tokens overlap or drift apart.
                x += metrics.horizontalAdvance(token.text);
            }
        }
        painter.setClipping(false);

        // Minimap: every line as short coloured bars, the visible part under a lighter slider.
        const int mapLeft = kScreenWidth - kMinimapWidth;
        painter.fillRect(QRect(mapLeft, kTopBars, kMinimapWidth, textBottom - kTopBars),
                         QColor(30, 30, 30));
        // Three pixels per line, the pitch of the bars below, so the slider covers exactly the
        // lines from index to index + visible - 1. It is translucent and has to follow the opaque
        // background.
        painter.fillRect(QRect(mapLeft, kTopBars + index * 3, kMinimapWidth, visible * 3),
                         QColor(255, 255, 255, 28));
        // The whole text is drawn for each frame, one pixel per character, and only the slider
        // moves. Clipping is off by now; the bars stay inside the map because the longest possible
        // line, a comment, has 88 characters.
        for (size_t n = 0; n < m_lines.size(); ++n) {
            int x = mapLeft + 6;
            for (const Token& token : m_lines[n]) {
                const int length = static_cast<int>(token.text.trimmed().size());
                // All of a token's blanks, trailing ones too, are skipped before its bar. "    if
                // " has 7 characters, so x moves by 5 and the bar is 2 wide; the total advance is
                // still the full length.
                x += static_cast<int>(token.text.size() - token.text.trimmed().size());
                QColor colour = token.colour;
                colour.setAlpha(150);
                painter.fillRect(QRect(x, kTopBars + static_cast<int>(n) * 3, length, 2), colour);
                x += length;
            }
        }

        painter.fillRect(QRect(0, textBottom, kScreenWidth, kStatusHeight), QColor(0, 122, 204));
        painter.setPen(Qt::white);
        painter.setFont(SansFont(12));
        painter.drawText(QRect(12, textBottom, 600, kStatusHeight), Qt::AlignVCenter,
                         QStringLiteral("main   ⟳ 0 ↓ 2 ↑   ⊗ 0  ⚠ 3"));
        // The line number grows by one per frame, from Ln 25 in frame 0, so this corner of the
        // otherwise still status bar changes in every picture.
        painter.drawText(
            QRect(0, textBottom, kScreenWidth - 16, kStatusHeight),
            Qt::AlignVCenter | Qt::AlignRight,
            QString::asprintf("Ln %d, Col 1    Spaces: 4    UTF-8    LF    C++", index + 25));
    }

private:
    // Filled by the constructor and not changed afterwards; at least 260 lines, empty ones
    // included.
    std::vector<Line> m_lines;
};

} // namespace

std::unique_ptr<Scene> MakeCodeScene() {
    return std::make_unique<CodeScene>();
}

} // namespace vp::corpus
