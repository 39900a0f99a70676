// The rectangle tracker of the region picker: the rectangle with its outline and eight handles,
// the cursors over them, and following the mouse while a handle or the inside is dragged. The
// arithmetic lives in TrackerGeometry; this adds painting and Qt cursors. Owned by the picker;
// user-interface thread. All points are X pixels of the picked screen.
#pragma once

#include "recording/TrackerGeometry.h"

#include <QCursor>

#include <cstdint>
#include <optional>

class QPainter;

namespace vp {

class CMyTracker {
public:
    // A solid outline (1) with the resize handles outside the rectangle (16), plus 64.
    static constexpr int kStyle = 81;
    static constexpr uint32_t kColour = 0x0A6482; // RGB(10, 100, 130)
    // Linux has no system setting for the width of in-place borders, so the default holds.
    static constexpr int kHandleSize = 4;

    CMyTracker();

    const Rect& rect() const { return m_geometry.rect; }
    void setRect(const Rect& rect) { m_geometry.rect = rect; }
    // The screen's pixels: drags and resizes keep the rectangle within them.
    void setBounds(const Rect& bounds) { m_geometry.bounds = bounds; }
    const Rect& bounds() const { return m_geometry.bounds; }

    // Paints with the painter's units as pixels: the outline one pixel outside the normalised
    // rectangle, then the handles.
    void draw(QPainter& painter) const;

    TrackerHit hitTest(Point point) const { return m_geometry.hitTest(point); }
    // The resize or move cursor over a handle or the inside; none elsewhere.
    std::optional<QCursor> cursorAt(Point point) const;
    QCursor cursorOf(TrackerHit hit) const;

    // Following the mouse: from a press on `hit` at `from` until endTrack.
    void beginTrack(TrackerHit hit, Point from);
    void trackTo(Point point);
    void endTrack() { m_trackHit = TrackerHit::Nothing; }
    bool isTracking() const { return m_trackHit != TrackerHit::Nothing; }
    TrackerHit trackedHit() const { return m_trackHit; }

private:
    TrackerGeometry m_geometry;
    TrackerHit m_trackHit = TrackerHit::Nothing;
    Point m_trackFrom;
    Rect m_trackStart;
};

} // namespace vp
