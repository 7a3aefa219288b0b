#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QPainter;

// A rectangle by its four edges; right and bottom are the first column and row outside it.
struct TrackerRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const TrackerRect&) const = default;
};

// What a point of the rubber band grabs: a corner, an edge, or the whole rectangle.
enum TrackerHit {
    HitNothing = -1,
    HitTopLeft = 0,
    HitTopRight = 1,
    HitBottomRight = 2,
    HitBottomLeft = 3,
    HitTop = 4,
    HitRight = 5,
    HitBottom = 6,
    HitLeft = 7,
    HitMiddle = 8,
};

// The crop rectangle's rules, applied after every change the member proposes by dragging `hit`:
// it stays inside the bounds and at least kCropMinimumSize across, and with a ratio (height by
// width, 0 for none) a corner keeps its opposite corner, an edge keeps the opposite edge, and the
// result has even sides and lies inside the bounds.
TrackerRect AdjustCropRect(int hit, TrackerRect rect, const TrackerRect& bounds, float ratio);

inline constexpr int kCropMinimumSize = 35;
inline constexpr int kCropHandleSize = 9;

// The rubber band of the crop dialog: a dotted outline with eight handles inside the rectangle and
// the inside for moving it. The owner hands it the mouse; every change goes through AdjustCropRect.
class CCropTracker : public QObject {
    Q_OBJECT

public:
    explicit CCropTracker(QObject* parent = nullptr);

    const TrackerRect& Rect() const { return m_rect; }
    void SetRect(const TrackerRect& rect) { m_rect = rect; }
    const TrackerRect& Bounds() const { return m_bounds; }
    void SetBounds(const TrackerRect& bounds) { m_bounds = bounds; }
    float Ratio() const { return m_ratio; }
    void SetRatio(float ratio) { m_ratio = ratio; }

    // Runs the rules on the current rectangle as if `hit` had been dragged by nothing.
    void Adjust(int hit);
    // What the point grabs; HitNothing outside the rectangle.
    int HitTest(QPoint point) const;
    // The rectangle of a handle (hits 0 to 7), inside the tracker rectangle.
    QRect HandleRect(int hit) const;

    // A press starts tracking when it grabs something; false (and nothing changes) otherwise.
    bool BeginTrack(QPoint point);
    void TrackTo(QPoint point);
    void EndTrack();
    bool IsTracking() const { return m_trackHit != HitNothing; }

    void Draw(QPainter& painter) const;

signals:
    // Posted after every adjustment.
    void RectChanged();

private:
    TrackerRect m_rect;
    TrackerRect m_bounds;
    float m_ratio = 0;
    int m_trackHit = HitNothing;
    TrackerRect m_trackStart;
    QPoint m_trackOrigin;
};
