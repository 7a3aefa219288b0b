/*
 * Converts dialog units to pixels from the measured font.
 */
#include "ui/controls/dialogunits.h"

#include <QFontMetrics>

using namespace Qt::StringLiterals;

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s);
    // letters / 26 is twice the average width; adding 1 and halving rounds it. Example: 364 pixels
    // gives (14 + 1) / 2 = 7.
    m_baseX = std::max(1, (letters / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
}

int CDialogUnits::X(int units) const
{
    // Rounded to the nearest pixel, halves away from zero.
    const int scaled = units * m_baseX;
    return scaled >= 0 ? (scaled + 2) / 4 : -((-scaled + 2) / 4);
}

int CDialogUnits::Y(int units) const
{
    const int scaled = units * m_baseY;
    return scaled >= 0 ? (scaled + 4) / 8 : -((-scaled + 4) / 8);
}

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const
{
    const int left = X(x);
    const int top = Y(y);
    // Example, base 7: x 5, cx 10 gives left 9 and right X(15) = 26, width 17, where X(10) alone
    // would give 18.
    return {left, top, X(x + cx) - left, Y(y + cy) - top};
}

QSize CDialogUnits::Size(int cx, int cy) const
{
    return {X(cx), Y(cy)};
}
