#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

// Dialog templates measure their controls in dialog units: a quarter of the average character width
// across and an eighth of the character height down, of the dialog's font. Mapping them through the
// font the dialog really uses keeps each dialog's arrangement, and room for its texts, at any font.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    // The dialog font's average character width (over the 52 letters, rounded) and height in pixels.
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

    int X(int units) const;
    int Y(int units) const;
    // A rectangle in dialog units (left, top, width, height) in pixels. Its edges are mapped, not its
    // size, so neighbouring controls stay flush.
    QRect Rect(int x, int y, int cx, int cy) const;
    QSize Size(int cx, int cy) const;

private:
    int m_baseX;
    int m_baseY;
};
