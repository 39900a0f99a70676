/*
 * Paints the tracker and turns hits into cursors and drags. A drag is beginTrack, then trackTo for
 * the pointer positions, then endTrack. trackTo changes the rectangle itself, so drawing during a
 * drag shows its current state.
 */
#include "recording/ui/CMyTracker.h"

#include <QColor>
#include <QPainter>

namespace vp {

namespace {

QRect toQRect(const Rect& r) {
    return {r.left, r.top, r.width(), r.height()};
}

} // namespace

CMyTracker::CMyTracker() : m_geometry{{-1, -2, -3, -4}, kHandleSize, {}} {}

void CMyTracker::draw(QPainter& painter) const {
    const QColor colour = QColor::fromRgb(kColour);
    const Rect outline = NormalizedRect(m_geometry.rect).inflated(1);
    // Four one-pixel strips: the inside of the rectangle stays untouched.
    painter.fillRect(QRect(outline.left, outline.top, outline.width(), 1), colour);
    // Bottom and right are exclusive: a rectangle from 10 to 20 has an outline from 9 to 21, whose
    // last strip fills pixel 20, just outside.
    painter.fillRect(QRect(outline.left, outline.bottom - 1, outline.width(), 1), colour);
    painter.fillRect(QRect(outline.left, outline.top, 1, outline.height()), colour);
    painter.fillRect(QRect(outline.right - 1, outline.top, 1, outline.height()), colour);
    // The cast relies on the eight handles having the values 0 to 7 in TrackerHit.
    for (int i = 0; i < 8; ++i) {
        painter.fillRect(toQRect(m_geometry.handleRect(static_cast<TrackerHit>(i))), colour);
    }
}

std::optional<QCursor> CMyTracker::cursorAt(Point point) const {
    const TrackerHit hit = hitTest(point);
    if (hit == TrackerHit::Nothing) {
        return std::nullopt;
    }
    return cursorOf(hit);
}

QCursor CMyTracker::cursorOf(TrackerHit hit) const {
    switch (m_geometry.cursorOf(hit)) {
    case TrackerCursor::SizeNorthWest:
        return QCursor(Qt::SizeFDiagCursor);
    case TrackerCursor::SizeNorthEast:
        return QCursor(Qt::SizeBDiagCursor);
    case TrackerCursor::SizeVertical:
        return QCursor(Qt::SizeVerCursor);
    case TrackerCursor::SizeHorizontal:
        return QCursor(Qt::SizeHorCursor);
    case TrackerCursor::Move:
        break;
    }
    return QCursor(Qt::SizeAllCursor);
}

void CMyTracker::beginTrack(TrackerHit hit, Point from) {
    m_trackHit = hit;
    m_trackFrom = from;
    m_trackStart = m_geometry.rect;
}

void CMyTracker::trackTo(Point point) {
    if (isTracking()) {
        // Worked out from the rectangle and point of the press, not from the previous step: with a
        // press at x 100, moving to 130 and back to 110 counts as 10, not -20.
        m_geometry.rect = m_geometry.tracked(m_trackStart, m_trackHit, m_trackFrom, point);
    }
}

} // namespace vp
