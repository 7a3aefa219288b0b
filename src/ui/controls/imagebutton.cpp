/*
 * Builds a push button that paints its own picture and text over the style's bare bevel. Where
 * they go depends on an alignment constant, the button has a hot state while the mouse is over it,
 * and it shows its own tooltip after a delay. SetImage loads a bitmap resource and makes a normal
 * and a disabled copy, optionally replacing a key colour with the button face or with white.
 * paintEvent draws these at the positions that PlaceImageAndText returns. Entering starts the
 * tooltip timer and marks the button hot; leaving stops the timer, hides the tooltip and clears
 * the hot state.
 */
#include "ui/controls/imagebutton.h"

#include <algorithm>

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include "app/stringtable.h"
#include "ui/controls/uiresources.h"

// Positions are measured inside the client rectangle with 6-pixel margins. For ImageLeft the text
// starts 4 pixels after the image. For example, a 100x30 client at 0,0 with a 16x16 image and
// 40x12 text puts the image at (6, 7) and the text at (26, 9). Any unknown alignment is placed as
// ImageRight.
ImageButtonPlacement PlaceImageAndText(const QRect& client, QSize image, QSize text, int alignment)
{
    const int left = client.x();
    const int top = client.y();
    const int right = client.x() + client.width();
    const int bottom = client.y() + client.height();
    const int middleX = left + client.width() / 2;
    const int middleY = top + client.height() / 2;
    const int w = image.width();
    const int h = image.height();
    const int tw = text.width();
    const int th = text.height();
    switch (alignment) {
    case CImageButton::ImageLeft:
        return {{left + 6, middleY - h / 2}, {left + w + 10, middleY - th / 2}};
    case CImageButton::ImageAbove:
        return {{middleX - w / 2, top + 6}, {middleX - tw / 2, bottom - th - 6}};
    case CImageButton::ImageBelow:
        return {{middleX - w / 2, bottom - h - 6}, {middleX - tw / 2, top + 6}};
    case CImageButton::ImageRight:
    default:
        return {{right - w - 6, middleY - h / 2}, {left + 6, middleY - th / 2}};
    }
}

CImageButton::CImageButton(QWidget* parent) : CImageButton(QString(), parent) {}

CImageButton::CImageButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // With WA_Hover, the widget is repainted when the mouse enters and leaves it.
    setAttribute(Qt::WA_Hover);
    m_tooltipDelay.setSingleShot(true);
    m_tooltipDelay.setInterval(kTooltipDelayMs);
    connect(&m_tooltipDelay, &QTimer::timeout, this, &CImageButton::ShowTooltip);
}

CImageButton::~CImageButton() = default;

void CImageButton::SetImage(int bitmapId, quint32 keyColor)
{
    const QImage bitmap = LoadBitmapResource(bitmapId);
    // The key colour becomes the button face in the normal image and white in the disabled one.
    // The disabled copy is greyed by the style only when it is painted.
    const QColor key = ColorFromBbggrr(keyColor);
    SetImages(ReplaceColor(bitmap, key, palette().color(QPalette::Active, QPalette::Button)),
              ReplaceColor(bitmap, key, Qt::white));
}

void CImageButton::SetImage(int bitmapId)
{
    const QImage bitmap = LoadBitmapResource(bitmapId);
    SetImages(bitmap, bitmap);
}

void CImageButton::SetImages(const QImage& normal, const QImage& disabled)
{
    m_normal = normal;
    m_disabled = disabled;
    update();
}

void CImageButton::SetTooltip(int stringId)
{
    setToolTip(LoadString(stringId));
}

int CImageButton::ContentWidth() const
{
    const int image = m_normal.isNull() ? 0 : m_normal.width();
    const int text = fontMetrics().size(Qt::TextShowMnemonic, this->text()).width();
    // When the picture is above or below the text, the width is the wider of the two plus 6 pixels
    // on each side. Side by side it is both widths plus 16. For example, a 16-pixel image with
    // 40-pixel text gives 72 side by side and 52 stacked.
    if (m_alignment == ImageAbove || m_alignment == ImageBelow) {
        return std::max(image, text) + 12;
    }
    // Picture 6 pixels in, text 4 after it, and 6 pixels after the text.
    return image + text + 16;
}

void CImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool pressed = isDown();
    const bool disabled = !isEnabled();
    // A pressed button shifts the picture and the text one pixel right and one pixel down.
    const int shift = pressed ? 1 : 0;

    // The frame alone: the picture and the text are ours.
    QStyleOptionButton frame;
    initStyleOption(&frame);
    frame.text.clear();
    frame.icon = QIcon();
    // Removing the focus flag keeps the style from drawing a focus rectangle on the bevel.
    frame.state &= ~QStyle::State_HasFocus;
    if (pressed) {
        frame.state |= QStyle::State_Sunken;
    }
    style()->drawControl(QStyle::CE_PushButtonBevel, &frame, &painter, this);

    const QColor face = palette().color(QPalette::Button);
    const QSize imageSize = m_normal.isNull() ? QSize(0, 0) : m_normal.size();
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    const ImageButtonPlacement place = PlaceImageAndText(rect(), imageSize, textSize, m_alignment);

    if (!m_normal.isNull()) {
        const QPoint at = place.image + QPoint(shift, shift);
        // The area under the picture is filled with the face colour first, one pixel larger when
        // pressed, to cover the strip that the shift uncovers.
        painter.fillRect(QRect(at, imageSize + QSize(shift, shift)), face);
        if (disabled) {
            QStyleOption option;
            option.initFrom(this);
            const QPixmap grey =
                style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(m_disabled), &option);
            painter.drawPixmap(at, grey);
        } else {
            painter.drawImage(at, m_normal);
        }
    }

    const QRect textRect(place.text + QPoint(shift, shift), textSize);
    painter.fillRect(textRect, face);
    const int flags = Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;
    if (disabled) {
        // Disabled and hot text are each drawn twice: first a white copy offset by one pixel, then
        // the coloured text on top.
        painter.setPen(Qt::white);
        painter.drawText(textRect.translated(1, 1), flags, text());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(textRect, flags, text());
    } else if (m_hot) {
        painter.setPen(Qt::white);
        painter.drawText(textRect.translated(1, 1), flags, text());
        painter.setPen(ColorFromBbggrr(kHotColor));
        painter.drawText(textRect, flags, text());
    } else {
        painter.setPen(palette().color(QPalette::Active, QPalette::ButtonText));
        painter.drawText(textRect, flags, text());
    }
}

bool CImageButton::event(QEvent* event)
{
    // The button shows its own tooltip after its own delay, so the desktop's default is not used.
    if (event->type() == QEvent::ToolTip) {
        // Returning true swallows the event, so only ShowTooltip displays the text.
        return true;
    }
    return QPushButton::event(event);
}

void CImageButton::ShowTooltip()
{
    // The tooltip is shown only if the mouse is still over the button when the delay ends.
    if (m_hot && !toolTip().isEmpty()) {
        QToolTip::showText(QCursor::pos(), toolTip(), this);
    }
}

void CImageButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (!toolTip().isEmpty()) {
        m_tooltipDelay.start();
    }
    if (!m_hot) {
        m_hot = true;
        repaint();
    }
}

void CImageButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    m_tooltipDelay.stop();
    QToolTip::hideText();
    if (m_hot) {
        m_hot = false;
        repaint();
    }
}

void CImageButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    repaint();
}
