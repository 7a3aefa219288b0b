/*
 * Keeps the crop dialog's rubber-band rectangle within its rules while the member drags it. A
 * press goes to BeginTrack, which uses HitTest to learn whether a handle or the inside was grabbed
 * and records the starting rectangle and point. Each move goes to TrackTo, which applies the mouse
 * offset to that starting rectangle and passes the result through AdjustCropRect by way of Adjust.
 * A release goes to EndTrack. Adjust posts RectChanged after every change, and Draw paints the
 * outline and handles from the same rectangle that HitTest checks.
 */
#include "croptracker.h"

#include <algorithm>
#include <cmath>

#include <QMetaObject>
#include <QPainter>
#include <QPen>

namespace {

// The four Moves tests say which edges a handle drags: a corner moves two edges, an edge handle
// one, and HitMiddle none of them, since moving is handled on its own.
bool MovesLeft(int hit)
{
    return hit == HitTopLeft || hit == HitBottomLeft || hit == HitLeft;
}
bool MovesRight(int hit)
{
    return hit == HitTopRight || hit == HitBottomRight || hit == HitRight;
}
bool MovesTop(int hit)
{
    return hit == HitTopLeft || hit == HitTopRight || hit == HitTop;
}
bool MovesBottom(int hit)
{
    return hit == HitBottomRight || hit == HitBottomLeft || hit == HitBottom;
}

// Width and height come out as 2*(w/2) and 2*(h/2), so an odd side loses one pixel: w 67 around cx
// 100 gives left 67 and right 133, which is 66 wide. This is where the even sides of a ratio-held
// rectangle come from.
TrackerRect FromCentre(int cx, int cy, int w, int h)
{
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

} // namespace

TrackerRect AdjustCropRect(int hit, TrackerRect rect, const TrackerRect& bounds, float ratio)
{
    // l, t, r and b alias the edges of the copy, so the steps below change the returned rectangle
    // in place.
    int& l = rect.left;
    int& t = rect.top;
    int& r = rect.right;
    int& b = rect.bottom;
    if (hit == HitMiddle) {
        // Each edge on its own: pushing against the bounds shrinks the rectangle while it is pushed.
        l = std::max(bounds.left, std::min(l, bounds.right - kCropMinimumSize));
        t = std::max(bounds.top, std::min(t, bounds.bottom - kCropMinimumSize));
        r = std::min(bounds.right, std::max(r, bounds.left + kCropMinimumSize));
        b = std::min(bounds.bottom, std::max(b, bounds.top + kCropMinimumSize));
        return rect;
    }
    // Any other hit, HitNothing included, leaves the rectangle as proposed.
    if (hit < HitTopLeft || hit > HitLeft) {
        return rect;
    }
    // The minimum size is kept at the dragged edge, which also stops the rectangle turning inside out.
    if (r - l < kCropMinimumSize) {
        if (MovesLeft(hit)) {
            l = r - kCropMinimumSize;
        } else if (MovesRight(hit)) {
            r = l + kCropMinimumSize;
        }
    }
    if (b - t < kCropMinimumSize) {
        if (MovesTop(hit)) {
            t = b - kCropMinimumSize;
        } else if (MovesBottom(hit)) {
            b = t + kCropMinimumSize;
        }
    }
    // Clipped to the bounds; a rectangle dragged wholly outside them comes out with zero or
    // negative sides here.
    rect = {std::max(l, bounds.left), std::max(t, bounds.top), std::min(r, bounds.right),
            std::min(b, bounds.bottom)};
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        // Nothing of it is left inside the picture: the whole picture is the nearest sound choice.
        rect = bounds;
    }
    // !(ratio > 0) also treats a negative ratio or NaN as no ratio.
    if (!(ratio > 0) || rect.Width() <= 0 || rect.Height() <= 0) {
        return rect;
    }
    int w = rect.Width();
    int h = rect.Height();
    int cx = 0;
    int cy = 0;
    // Corners get the largest rectangle of the ratio that fits in the current one, with the corner
    // opposite the dragged one fixed. Example: 100 by 100 with ratio 1.5 keeps h 100 and gives w
    // int(100 / 1.5) = 66; for HitTopLeft, cx = r - 33 and cy = b - 50, so right and bottom stay
    // where they were.
    if (hit <= HitBottomLeft) {
        if (float(h) / float(w) > ratio) {
            h = int(float(w) * ratio);
        } else {
            w = int(float(h) / ratio);
        }
        cx = (hit == HitTopLeft || hit == HitBottomLeft) ? r - w / 2 : l + w / 2;
        cy = (hit == HitTopLeft || hit == HitTopRight) ? b - h / 2 : t + h / 2;
    } else if (hit == HitTop || hit == HitBottom) {
        // For the top or bottom edge the height stays and the width follows from it, and both
        // shrink by f when that width would exceed the bounds. Example: bounds 150 wide, h 150,
        // ratio 0.5 give wanted 300, f 0.5, w 150 and h 75; the horizontal centre is kept and the
        // opposite edge stays put.
        const int wanted = int(float(h) / ratio);
        float f = 1;
        if (wanted > 0 && float(bounds.Width()) / float(wanted) <= 1) {
            f = float(bounds.Width()) / float(wanted);
        }
        w = int(float(wanted) * f);
        h = int(float(h) * f);
        cx = (l + r) / 2;
        cy = hit == HitTop ? b - h / 2 : t + h / 2;
    } else {
        // For the left or right edge it is the mirror case: the width stays, the height is w *
        // ratio limited by the bounds' height, the vertical centre is kept and the opposite edge
        // stays put.
        const int wanted = int(float(w) * ratio);
        float f = 1;
        if (wanted > 0 && float(bounds.Height()) / float(wanted) <= 1) {
            f = float(bounds.Height()) / float(wanted);
        }
        w = int(float(w) * f);
        h = int(float(wanted) * f);
        cy = (t + b) / 2;
        cx = hit == HitRight ? l + w / 2 : r - w / 2;
    }
    // Then moved, without resizing, into the bounds.
    cx = std::min(bounds.right - w / 2, std::max(cx, bounds.left + w / 2));
    cy = std::min(bounds.bottom - h / 2, std::max(cy, bounds.top + h / 2));
    return FromCentre(cx, cy, w, h);
}

CCropTracker::CCropTracker(QObject* parent) : QObject(parent) {}

void CCropTracker::Adjust(int hit)
{
    m_rect = AdjustCropRect(hit, m_rect, m_bounds, m_ratio);
    // Queued, so RectChanged is emitted from the event loop after the current call returns; each
    // call posts one, so several adjustments before the loop runs give several emissions.
    QMetaObject::invokeMethod(this, &CCropTracker::RectChanged, Qt::QueuedConnection);
}

QRect CCropTracker::HandleRect(int hit) const
{
    // Handles lie inside the rectangle: the right and bottom ones start s before the outside edge,
    // and the middle ones are centred on the edge's midpoint, rounded down.
    const int s = kCropHandleSize;
    const int l = m_rect.left;
    const int t = m_rect.top;
    const int r = m_rect.right - s;
    const int b = m_rect.bottom - s;
    const int mx = (m_rect.left + m_rect.right - s) / 2;
    const int my = (m_rect.top + m_rect.bottom - s) / 2;
    switch (hit) {
    case HitTopLeft:
        return {l, t, s, s};
    case HitTopRight:
        return {r, t, s, s};
    case HitBottomRight:
        return {r, b, s, s};
    case HitBottomLeft:
        return {l, b, s, s};
    case HitTop:
        return {mx, t, s, s};
    case HitRight:
        return {r, my, s, s};
    case HitBottom:
        return {mx, b, s, s};
    case HitLeft:
        return {l, my, s, s};
    default:
        return {};
    }
}

int CCropTracker::HitTest(QPoint point) const
{
    // Same left, top, width and height, so contains() covers exactly the tracker's pixels, with
    // right and bottom excluded.
    const QRect whole(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    if (!whole.contains(point)) {
        return HitNothing;
    }
    // Corners are tried before edges, so where handles overlap, the first in this order wins; a
    // point inside but on no handle grabs the whole rectangle.
    for (int hit = HitTopLeft; hit <= HitLeft; ++hit) {
        if (HandleRect(hit).contains(point)) {
            return hit;
        }
    }
    return HitMiddle;
}

bool CCropTracker::BeginTrack(QPoint point)
{
    const int hit = HitTest(point);
    if (hit == HitNothing) {
        return false;
    }
    // The start rectangle and point stay fixed for the whole drag, and TrackTo always measures
    // from them.
    m_trackHit = hit;
    m_trackStart = m_rect;
    m_trackOrigin = point;
    return true;
}

void CCropTracker::TrackTo(QPoint point)
{
    if (!IsTracking()) {
        return;
    }
    // The offset from the press point is applied to the start rectangle, not added step by step. A
    // drag pushed against the bounds and brought back therefore regains its original size, and
    // clamping does not pile up.
    const int dx = point.x() - m_trackOrigin.x();
    const int dy = point.y() - m_trackOrigin.y();
    TrackerRect proposed = m_trackStart;
    if (m_trackHit == HitMiddle) {
        proposed = {proposed.left + dx, proposed.top + dy, proposed.right + dx, proposed.bottom + dy};
    } else {
        if (MovesLeft(m_trackHit)) {
            proposed.left += dx;
        }
        if (MovesRight(m_trackHit)) {
            proposed.right += dx;
        }
        if (MovesTop(m_trackHit)) {
            proposed.top += dy;
        }
        if (MovesBottom(m_trackHit)) {
            proposed.bottom += dy;
        }
    }
    // m_rect takes the raw proposal first because Adjust reads it from there.
    m_rect = proposed;
    Adjust(m_trackHit);
}

void CCropTracker::EndTrack()
{
    // Clearing the hit is all that ends tracking; the rectangle keeps its last adjusted value.
    m_trackHit = HitNothing;
}

void CCropTracker::Draw(QPainter& painter) const
{
    painter.save();
    // One less in each direction because a 1-pixel pen's outline of a QRect reaches one column and
    // row beyond its width and height; this keeps the outline on the last pixels inside the
    // rectangle.
    const QRect outline(m_rect.left, m_rect.top, m_rect.Width() - 1, m_rect.Height() - 1);
    // A white line under the dotted black one keeps the outline visible on dark and light photos.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter.drawRect(outline);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(outline);
    // Handles are filled after both outlines, so they sit on top of them.
    for (int hit = HitTopLeft; hit <= HitLeft; ++hit) {
        painter.fillRect(HandleRect(hit), Qt::black);
    }
    painter.restore();
}
