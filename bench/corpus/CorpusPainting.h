// Drawing pieces shared by the corpus scenes: a seeded random source, the fixed fonts, window
// chrome, the wallpaper, the taskbar and the pointer. Every function paints from its arguments
// alone, so any thread may call them on its own picture once LoadCorpusFonts has run.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdint>

namespace vp::corpus {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;
inline constexpr int kFramesPerSecond = 10;

// splitmix64: the same numbers on every machine and library, unlike the standard distributions.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int bound) { return static_cast<int>(next() % static_cast<uint64_t>(bound)); }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    uint64_t m_state;
};

// A hash of a lattice point to [0, 1): the grain of textures that must not change between runs.
double LatticeNoise(int64_t x, int64_t y, uint32_t seed);
// Value noise: LatticeNoise smoothly interpolated between lattice points `cell` pixels apart.
double SmoothNoise(double x, double y, double cell, uint32_t seed);

// Registers DejaVu Sans, DejaVu Sans Mono and Noto Sans CJK from their files, so the pictures do
// not depend on what fontconfig would pick. False when a file is missing. Main thread, once.
bool LoadCorpusFonts(QString& missing);
QFont MonoFont(int pixelSize);
QFont SansFont(int pixelSize, bool bold = false);
QFont CjkFont(int pixelSize);

double Ease(double t); // smooth 0 -> 1 over t in [0, 1], clamped
double Mix(double from, double to, double t);

void PaintWallpaper(QPainter& painter, const QRect& area);
// The title bar of a full-screen application: the screen's top 36 lines, the title centred.
void PaintAppTitle(QPainter& painter, const QColor& bar, const QColor& text, const QString& title);
// A light window with a shadow and a title bar; returns the area below the title bar.
QRect PaintWindow(QPainter& painter, const QRect& frame, const QString& title, bool active);
// The bottom panel with a few application buttons and a clock that ticks every second.
void PaintTaskbar(QPainter& painter, int frameIndex);
void PaintPointer(QPainter& painter, QPointF tip);

} // namespace vp::corpus
