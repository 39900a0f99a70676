// The one text renderer of the program: draws a UTF-8 string with a TextStyle into a box at one of
// nine placements, measured from the text's glyph outline so that placement is exact. Used by the
// controls, the recorder's windows and the watermark of recorded frames. Keeps nothing between
// calls; safe on any thread that paints into its own QImage.
#pragma once

#include <QRectF>

#include <cstdint>
#include <string>
#include <string_view>

class QFont;
class QPainter;

namespace vp {

// The CJK sans the program installs with it (fonts-noto-cjk), for texts that must never come
// out in a serif face: the frames' watermark, the region picker's info box.
inline constexpr char kCjkSansFace[] = "Noto Sans CJK SC";

struct TextStyle {
    std::string face = "微软雅黑"; // family name; CJK faces fall back to an installed CJK font
    int size = 12;                 // em size in pixels
    int renderingHint = 0;         // 0 system default, 4 anti-alias (also 1 to 5 as usual)
    bool shadow = false;           // a black copy one pixel right and down, drawn first
    bool bold = false;
    uint32_t colour = 0xFFFFFF; // 0xRRGGBB, drawn opaque
    int alignment = 0;          // 0..8: rows top, middle, bottom; columns left, centre, right
};

// Draws `text` inside the box; 0 places the line at (left + 1, top + 1) without measuring.
void DrawText(QPainter& painter, std::string_view text, const TextStyle& style, int left, int top,
              int right, int bottom);

// The bounds of the text's outline when its line starts at the origin (top-left of the line).
QRectF MeasureText(std::string_view text, const std::string& face, int size, bool bold);

// The font of a face, size and weight, with the program's CJK faces mapped to installed ones.
QFont TextFont(const std::string& face, int size, bool bold);

} // namespace vp
