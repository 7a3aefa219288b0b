#pragma once

#include <array>

#include "ui/controls/templatedialog.h"
#include "ui/dialogs/croptracker.h"

class QLabel;
class QPushButton;
class QRadioButton;
class CImageHolder;

// Where a photo is shown inside an area: scaled down by the smaller of the two ratios, never
// enlarged, centred. A side never comes out below 1 pixel, however thin the photo.
QRect FitPhotoRect(QSize photo, const QRect& area);

// "Crop Photo": the member draws a rectangle over a scaled-down picture of the photo, optionally held
// to a print or screen ratio; OK (after a warning) cuts the photo in the borrowed holder to it.
class CCropDlg : public CTemplateDialog {
    Q_OBJECT

public:
    enum Constraint { None, Screen, Print4x6, Print5x7, Print8x10 };

    CCropDlg(CImageHolder& photo, QWidget* parent = nullptr);
    ~CCropDlg() override;

    // The height-by-width ratio the checked buttons ask for (0 for none).
    float CurrentRatio() const;

    CCropTracker& Tracker() { return *m_tracker; }
    const QRect& DisplayRect() const { return m_display; }
    QRect ImageArea() const { return m_area; }
    QRadioButton* ConstraintButton(Constraint c) const { return m_constraints[c]; }
    QRadioButton* HorizontalButton() const { return m_horizontal; }
    QRadioButton* VerticalButton() const { return m_vertical; }
    QLabel* OriginalText() const { return m_original; }
    QLabel* CroppedText() const { return m_cropped; }
    QPushButton* CropButton() const { return m_crop; }

public slots:
    // Asks before cutting; the dialog closes only when the photo was cut.
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyRatio();
    void ShowCroppedSize();
    bool CropPhoto();

    CImageHolder& m_photo;
    int m_photoWidth = 0;
    int m_photoHeight = 0;
    QRect m_area;
    QRect m_display;
    CCropTracker* m_tracker;
    std::array<QRadioButton*, 5> m_constraints{};
    QRadioButton* m_horizontal;
    QRadioButton* m_vertical;
    QLabel* m_original;
    QLabel* m_cropped;
    QPushButton* m_crop;
};
