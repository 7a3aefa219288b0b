#pragma once

#include <QImage>
#include <QPushButton>
#include <QTimer>

// Where a button with a picture draws the picture and its text, in the button's client area.
struct ImageButtonPlacement {
    QPoint image;
    QPoint text;
};
// Alignment 0: picture left of the text; 1: right of it; 2: above it; 3: below it.
ImageButtonPlacement PlaceImageAndText(const QRect& client, QSize image, QSize text, int alignment);

// The push button with a small picture beside its text, used for every button of the panes. Its text
// turns blue, with a white shadow, while the mouse is over it.
class CImageButton : public QPushButton {
    Q_OBJECT

public:
    enum Alignment { ImageLeft = 0, ImageRight = 1, ImageAbove = 2, ImageBelow = 3 };
    // The hot text colour, written 0xBBGGRR.
    static constexpr quint32 kHotColor = 0xFF0000;

    explicit CImageButton(QWidget* parent = nullptr);
    CImageButton(const QString& text, QWidget* parent = nullptr);
    ~CImageButton() override;

    // Loads bitmap n: the normal picture has the key colour (0xBBGGRR) replaced by the button face, the
    // disabled one by white.
    void SetImage(int bitmapId, quint32 keyColor);
    // Loads bitmap n as it is.
    void SetImage(int bitmapId);
    // The tooltip is string n of the string table.
    void SetTooltip(int stringId);
    void SetImageAlignment(int alignment) { m_alignment = alignment; }
    int ImageAlignment() const { return m_alignment; }
    // The width that shows the picture and the whole text, with the margins the painting keeps.
    int ContentWidth() const;
    bool IsHot() const { return m_hot; }
    // How long the mouse rests on the button before its tooltip shows.
    static constexpr int kTooltipDelayMs = 400;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetImages(const QImage& normal, const QImage& disabled);
    void ShowTooltip();

    QImage m_normal;
    QImage m_disabled;
    int m_alignment = ImageRight;
    bool m_hot = false;
    QTimer m_tooltipDelay;
};
