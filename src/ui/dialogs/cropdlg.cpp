/*
 * Lets the member choose a cut of a photo and crops the CImageHolder in place on OK. The photo is
 * fitted into a fixed area as m_display, and a CCropTracker rubber band, bounded by that
 * rectangle, follows the mouse events the dialog passes on; the radio buttons set the ratio it
 * keeps. m_display links the screen to the photo: the cropped-size label and CropPhoto both scale
 * the band's offsets from it by the photo's size. OK first asks for confirmation, then cuts, and
 * rejects when the cut fails.
 */
#include "ui/dialogs/cropdlg.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include "app/userinteraction.h"
#include "image/imageholder.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/controls/useraction.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCropWarning =
    u"Warning: Cropping cannot be undone.  You cannot revert to the original photo after pressing OK.\n\n"
    u"Please make sure you are satisfied with the cropping boundary before pressing OK.\n\n"
    u"Press Cancel if you are not ready to crop the photo.\n\n"
    u"Cropping will only affect the files on our servers, NOT the files on your computer."_s;

// Height by width, before the orientation.
constexpr std::array<float, 5> kRatios = {0.0f, 0.75f, 2.0f / 3.0f, 5.0f / 7.0f, 0.8f};

// Right and bottom lie one past the last pixel (left plus width), unlike QRect::right(): a rect at
// x 10 and 100 wide gives right 110.
TrackerRect ToTracker(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Diagonal, vertical and horizontal sizing cursors for the corner and edge handles; every other
// hit code gets the four-way move cursor.
Qt::CursorShape CursorForHit(int hit)
{
    switch (hit) {
    case HitTopLeft:
    case HitBottomRight:
        return Qt::SizeFDiagCursor;
    case HitTopRight:
    case HitBottomLeft:
        return Qt::SizeBDiagCursor;
    case HitTop:
    case HitBottom:
        return Qt::SizeVerCursor;
    case HitRight:
    case HitLeft:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

} // namespace

// A photo with no width or no height gives an empty rectangle at the area's corner; otherwise the
// fitted size is centred, e.g. 300 wide in an area at x 10 and 330 wide starts at 10 + 15 = 25.
QRect FitPhotoRect(QSize photo, const QRect& area)
{
    if (photo.width() <= 0 || photo.height() <= 0) {
        return {area.topLeft(), QSize()};
    }
    // The picture window's rule, except that a side never rounds down to nothing.
    const QRect fitted = CImagePreviewWnd::FitRect(photo, area.size());
    const int w = std::max(1, fitted.width());
    const int h = std::max(1, fitted.height());
    return {area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h};
}

CCropDlg::CCropDlg(CImageHolder& photo, QWidget* parent)
    : CTemplateDialog(parent, u"Crop Photo"_s, 418, 255), m_photo(photo), m_tracker(new CCropTracker(this))
{
    int bits = 0;
    m_photo.GetSize(m_photoWidth, m_photoHeight, bits);
    m_area = Units().Rect(7, 7, 330, 241);

    AddGroup(u"Ratio Constraints"_s, 344, 14, 67, 72);
    // Same order as kRatios and m_constraints, so a button's index picks its ratio.
    const char16_t* names[] = {u"None", u"Screen (3x4)", u"4x6 Print", u"5x7 Print", u"8x10 Print"};
    const int widths[] = {33, 56, 43, 43, 47};
    // Two separate groups keep each choice exclusive on its own, so checking a ratio never
    // unchecks the orientation.
    auto* ratios = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        m_constraints[i] = new QRadioButton(QString::fromUtf16(names[i]), this);
        Place(m_constraints[i], 352, 25 + 12 * i, widths[i], 10);
        ratios->addButton(m_constraints[i]);
    }
    AddGroup(u"Orientation"_s, 344, 93, 67, 36);
    auto* orientation = new QButtonGroup(this);
    m_horizontal = new QRadioButton(u"Horizontal"_s, this);
    Place(m_horizontal, 352, 104, 47, 10);
    m_vertical = new QRadioButton(u"Vertical"_s, this);
    Place(m_vertical, 352, 116, 39, 10);
    orientation->addButton(m_horizontal);
    orientation->addButton(m_vertical);
    AddGroup(u"Image Size"_s, 344, 137, 67, 59);
    AddText(u"Original:"_s, 353, 148, 50, 8);
    m_original = AddText(QString(), 360, 160, 44, 8);
    AddText(u"Cropped:"_s, 353, 172, 50, 8);
    m_cropped = AddText(QString(), 360, 184, 44, 8);
    m_crop = AddOkButton(u"Crop"_s, 344, 214, 67, 14);
    AddCancelButton(u"Cancel"_s, 344, 234, 67, 14);
    // The group boxes are created first so that the buttons lie above them.
    for (QRadioButton* button : m_constraints) {
        button->raise();
    }
    m_horizontal->raise();
    m_vertical->raise();

    for (QAbstractButton* button : ratios->buttons() + orientation->buttons()) {
        connect(button, &QAbstractButton::clicked, this, &CCropDlg::ApplyRatio);
    }
    connect(m_tracker, &CCropTracker::RectChanged, this, &CCropDlg::ShowCroppedSize);
    // Moves arrive without a pressed button too, so the cursor can change over the band's handles.
    setMouseTracking(true);

    m_display = FitPhotoRect(QSize(m_photoWidth, m_photoHeight), m_area);
    TrackerRect start = ToTracker(m_display);
    // The starting band lies a tenth of the display in from each side: a 300x200 display gives
    // insets 30 and 20 and a 240x160 band.
    const int insetX = m_display.width() / 10;
    const int insetY = m_display.height() / 10;
    start = {start.left + insetX, start.top + insetY, start.right - insetX, start.bottom - insetY};
    m_tracker->SetRect(start);
    m_tracker->SetBounds(ToTracker(m_display));
    m_constraints[Screen]->setChecked(true);
    m_horizontal->setChecked(true);
    // Applies the Screen ratio to the starting band and, Screen being no print size, disables the
    // orientation buttons.
    ApplyRatio();
    m_original->setText(u"%1x%2"_s.arg(m_photoWidth).arg(m_photoHeight));
    ShowCroppedSize();
}

CCropDlg::~CCropDlg() = default;

// The checked ratio's height by width, 0 for None, which means no ratio; Vertical inverts it, so
// 8x10's 0.8 becomes 1.25.
float CCropDlg::CurrentRatio() const
{
    float ratio = 0;
    for (size_t i = 0; i < m_constraints.size(); ++i) {
        if (m_constraints[i]->isChecked()) {
            ratio = kRatios[i];
        }
    }
    // A "Vertical" left checked while disabled still turns the ratio upright.
    if (m_vertical->isChecked() && ratio != 0) {
        ratio = 1.0f / ratio;
    }
    return ratio;
}

void CCropDlg::ApplyRatio()
{
    m_tracker->SetRatio(CurrentRatio());
    m_tracker->Adjust(HitRight);
    update();
    // Orientation matters only for the three print sizes; for None and Screen both buttons are
    // disabled.
    const bool print = m_constraints[Print4x6]->isChecked() || m_constraints[Print5x7]->isChecked() ||
                       m_constraints[Print8x10]->isChecked();
    m_horizontal->setEnabled(print);
    m_vertical->setEnabled(print);
}

void CCropDlg::ShowCroppedSize()
{
    // In floating point: a display side of a very thin photo may be a single pixel.
    const TrackerRect& rect = m_tracker->Rect();
    // Display pixels scaled by the photo's size: a band 120 wide on a display 300 wide of a
    // 3000-pixel photo shows 1200.
    const int w = int(double(rect.Width()) * m_photoWidth / std::max(1, m_display.width()));
    const int h = int(double(rect.Height()) * m_photoHeight / std::max(1, m_display.height()));
    m_cropped->setText(u"%1x%2"_s.arg(w).arg(h));
}

// Band offsets from the display's corner are scaled by the width factor and rounded to the nearest
// pixel; with a 300-pixel display of a 3000-pixel photo, an offset of 30 becomes 300. Left and top
// stay inside the photo, and right and bottom, one past the edge, stay at least one pixel beyond
// them.
bool CCropDlg::CropPhoto()
{
    const TrackerRect& rect = m_tracker->Rect();
    const double x = double(m_photoWidth) / std::max(1, m_display.width());
    auto scaled = [x](int offset) { return int(x * offset + 0.5); };
    int left = std::clamp(scaled(rect.left - m_display.left()), 0, m_photoWidth - 1);
    int top = std::clamp(scaled(rect.top - m_display.top()), 0, m_photoHeight - 1);
    // The cut keeps at least one pixel each way, also for photos one or two pixels across.
    int right = std::clamp(scaled(rect.right - m_display.left()), left + 1, m_photoWidth);
    int bottom = std::clamp(scaled(rect.bottom - m_display.top()), top + 1, m_photoHeight);
    return m_photo.Crop(left, top, right, bottom);
}

// Cancel in the warning returns with the dialog still open, so the member can go on moving the
// band.
void CCropDlg::accept()
{
    RunUserAction([this] {
        if (UserInteraction().ShowMessage(kCropWarning, CUserInteraction::Icon::Exclamation,
                                          CUserInteraction::Buttons::OkCancel,
                                          CUserInteraction::Answer::Ok) != CUserInteraction::Answer::Ok) {
            return;
        }
        if (CropPhoto()) {
            CTemplateDialog::accept();
        } else {
            // The photo could not be cut: it stays as it was, and nothing is written back.
            reject();
        }
    });
}

// The frame, the photo and the band are drawn after the base paint and in this order, so the band
// lies on top of the photo.
void CCropDlg::paintEvent(QPaintEvent* event)
{
    CTemplateDialog::paintEvent(event);
    RunUserAction([this] {
        QPainter painter(this);
        // Erases marks of the rubber band just outside the photo.
        painter.setPen(QPen(palette().color(QPalette::Button), 3));
        painter.setBrush(Qt::NoBrush);
        // With the 3-pixel pen, this rectangle covers a ring round the photo's edge.
        painter.drawRect(m_display.adjusted(-2, -2, 1, 1));
        // The whole photo is stretched into m_display.
        m_photo.Draw(painter, 0, 0, m_photoWidth, m_photoHeight, m_display.left(), m_display.top(),
                     m_display.left() + m_display.width(), m_display.top() + m_display.height());
        m_tracker->Draw(painter);
    });
}

void CCropDlg::mousePressEvent(QMouseEvent* event)
{
    // A press that is not the left button, or that misses the band, goes to the base class.
    if (event->button() == Qt::LeftButton && m_tracker->BeginTrack(event->position().toPoint())) {
        update();
        return;
    }
    CTemplateDialog::mousePressEvent(event);
}

void CCropDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // While dragging, the band follows the mouse; otherwise only the cursor changes to show the
    // handle under it.
    if (m_tracker->IsTracking()) {
        m_tracker->TrackTo(point);
        update();
        return;
    }
    const int hit = m_tracker->HitTest(point);
    if (hit == HitNothing) {
        unsetCursor();
    } else {
        setCursor(CursorForHit(hit));
    }
}

void CCropDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // The last move goes to the release point before tracking ends, so the band stops where the
    // button was let go.
    if (m_tracker->IsTracking() && event->button() == Qt::LeftButton) {
        m_tracker->TrackTo(event->position().toPoint());
        m_tracker->EndTrack();
        update();
        return;
    }
    CTemplateDialog::mouseReleaseEvent(event);
}
