/*
 * Shows the selected album's current photo: the title above the picture, the caption below it, and
 * the Edit, Send eCard and Order Prints buttons along the bottom. OnAlbumSelected stores the album
 * and photo IDs and looks the photo up in the session. It then shows a placeholder bitmap or
 * fetches the photo's picture, and enables the buttons by ownership and the album's order setting.
 * Layout places the button row first and derives the picture's rectangle from it. The title and
 * caption bands are measured from that rectangle, so painting relies on Layout having run.
 */
#include "ui/panes/panephotodlg.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "community/community.h"
#include "ui/controls/dialogunits.h"
#include "ui/controls/imagebutton.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/controls/uiresources.h"
#include "ui/controls/useraction.h"
#include "ui/dialogs/photodlg.h"
#include "ui/panes/ownalbums.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kEditTip = 12;
constexpr int kECardTip = 13;
constexpr int kPrintsTip = 21;
constexpr int kMargin = 8;
// The bands above and below the picture that hold the title and the caption.
constexpr int kTitleBand = 28;
constexpr int kPictureTop = 30;
constexpr int kCaptionBand = 28;
constexpr quint32 kTextColor = 0xFFFF81;

// Takes the template width unless the button's content needs more, so the height stays fixed and
// only the width can grow.
CImageButton* MakeButton(const QString& text, QWidget* parent, QSize size, int bitmap, quint32 key,
                         int tooltip)
{
    auto* button = new CImageButton(text, parent);
    button->SetImageAlignment(CImageButton::ImageLeft);
    button->SetImage(bitmap, key);
    button->SetTooltip(tooltip);
    // The template's width was made for a narrower font than the desktop's: never cut the text.
    button->resize(std::max(size.width(), button->ContentWidth()), size.height());
    return button;
}

QFont ArialAt(int points)
{
    QFont arial(u"Arial"_s);
    arial.setPointSize(points);
    return arial;
}

} // namespace

// Folds CR LF pairs first, then any lone LF or CR, into single spaces, then elides on the right; a
// negative width, from a pane narrower than its two margins, is clamped to 0.
QString ElidedLine(const QString& text, const QFontMetrics& metrics, int width)
{
    QString line = text;
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    return metrics.elidedText(line, Qt::ElideRight, std::max(width, 0));
}

const QFont& CPanePhotoDlg::TitleFont()
{
    // Built once on the first call and shared by every instance; CaptionFont does the same at 9
    // points.
    static const QFont font = ArialAt(11);
    return font;
}

const QFont& CPanePhotoDlg::CaptionFont()
{
    static const QFont font = ArialAt(9);
    return font;
}

CPanePhotoDlg::CPanePhotoDlg(CCommunity& community, QWidget* parent) : QWidget(parent), m_community(community)
{
    // Button sizes come in dialog units of this widget's font; the picture's first geometry is
    // provisional until Layout runs at the end of the constructor.
    const CDialogUnits units(font());
    m_edit = MakeButton(u"Edit"_s, this, units.Size(42, 14), 149, 0x0000FF, kEditTip);
    m_eCard = MakeButton(u"Send eCard"_s, this, units.Size(61, 14), 150, 0xFF0000, kECardTip);
    m_prints = MakeButton(u"Order Prints && Gifts"_s, this, units.Size(79, 14), 162, 0xFFFFFF, kPrintsTip);
    m_picture = new CImagePreviewWnd(this);
    m_picture->SetBackground(Qt::black);
    m_picture->SetBorder(true);
    m_picture->setGeometry(0, 0, 100, 300);
    m_picture->show();
    // paintEvent fills the whole rectangle black, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(units.Size(236, 151));

    connect(m_edit, &QPushButton::clicked, this, &CPanePhotoDlg::OnEditPhoto);
    connect(m_eCard, &QPushButton::clicked, this, [this] { RunUserAction([this] { SendECard(); }); });
    connect(m_prints, &QPushButton::clicked, this, [this] { RunUserAction([this] { OrderPrints(); }); });
    Layout();
}

CPanePhotoDlg::~CPanePhotoDlg() = default;

void CPanePhotoDlg::SetProgressReceiver(CHttpNotifyReceiver* receiver)
{
    m_progress = receiver;
    m_picture->SetProgressReceiver(receiver);
}

void CPanePhotoDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CPanePhotoDlg::Layout()
{
    const int bottom = height() - kMargin;
    // The three buttons are centred on Send eCard; in a narrow pane the row moves left so that Order
    // Prints stays whole, but never past the left margin.
    int eCardLeft = (width() - m_eCard->width()) / 2;
    // Example with margin 8, eCard 100, prints 120 and edit 60 wide: at width 400 the centred left
    // 150 passes both clamps. At width 250 the centred left is 75, the right clamp
    // (250-8-120-2-100) lowers it to 20, and the left clamp (8+60+2) raises it to 70.
    eCardLeft = std::min(eCardLeft, width() - kMargin - m_prints->width() - 2 - m_eCard->width());
    eCardLeft = std::max(eCardLeft, kMargin + m_edit->width() + 2);
    m_eCard->move(eCardLeft, bottom - m_eCard->height());
    m_edit->move(eCardLeft - 2 - m_edit->width(), bottom - m_edit->height());
    m_prints->move(eCardLeft + m_eCard->width() + 2, bottom - m_prints->height());
    // The caption band sits between the picture and the button row; the picture's width and height
    // are clamped at 0 for tiny panes.
    const int pictureBottom = m_prints->y() - kCaptionBand;
    m_picture->setGeometry(kMargin, kPictureTop, std::max(width() - 2 * kMargin, 0),
                           std::max(pictureBottom - kPictureTop, 0));
    update();
}

QRect CPanePhotoDlg::TitleBand() const
{
    return QRect(kMargin, 0, std::max(width() - 2 * kMargin, 0), kTitleBand);
}

QRect CPanePhotoDlg::CaptionBand() const
{
    // Measured from the picture's current geometry, so it is only right after Layout has placed
    // the picture.
    const int top = m_picture->y() + m_picture->height();
    return QRect(kMargin, top, std::max(width() - 2 * kMargin, 0), kCaptionBand);
}

QString CPanePhotoDlg::ShownTitle() const
{
    return ElidedLine(m_title, QFontMetrics(TitleFont()), TitleBand().width());
}

QString CPanePhotoDlg::ShownCaption() const
{
    return ElidedLine(m_caption, QFontMetrics(CaptionFont()), CaptionBand().width());
}

void CPanePhotoDlg::OnAlbumSelected(const CAlbum& album, int photoId)
{
    RunUserAction([&] {
        m_albumId = album.albumId;
        m_photoId = photoId;
        CPhoto photo;
        // The photo is looked up only when both IDs are positive; otherwise it stays
        // default-constructed and only the placeholders are used.
        if (m_albumId > 0 && m_photoId >= 1) {
            photo = m_community.FindPhoto(m_photoId, m_albumId);
            // A photo the session no longer knows (deleted meanwhile) is no photo to show.
            if (photo.photoId <= 0) {
                m_photoId = 0;
            }
        }
        // Three cases: no album shows the no-album bitmap, an album without a known photo shows
        // the no-photo bitmap, and otherwise the picture is fetched by URL.
        if (m_albumId <= 0) {
            m_picture->ShowBitmap(kNoAlbumBitmap);
            m_title.clear();
            m_caption.clear();
        } else if (m_photoId < 1) {
            m_picture->ShowBitmap(kNoPhotoBitmap);
            m_title.clear();
            m_caption.clear();
        } else {
            m_picture->FetchUrl(photo.photoUrl, photo.title);
            m_title = photo.title;
            m_caption = photo.caption;
        }
        update();

        // The album record is taken from the session by owner and ID to learn ownership and
        // whether orders are allowed.
        const CAlbum current = m_albumId > 0 ? m_community.FindAlbum(album.owner, m_albumId) : CAlbum();
        const bool own = IsOwnAlbum(m_community, current);
        m_edit->setEnabled(m_photoId >= 1 && own);
        m_eCard->setEnabled(m_photoId > 0);
        m_prints->setEnabled(m_photoId >= 1 && (own || current.allowOrders != 0));
    });
}

void CPanePhotoDlg::OnEditPhoto()
{
    // The button's enabled state carries the photo and ownership checks made in OnAlbumSelected.
    if (m_edit->isEnabled()) {
        RunUserAction([this] { EditPhoto(); });
    }
}

void CPanePhotoDlg::EditPhoto()
{
    if (m_photoId < 1) {
        return;
    }
    const int albumId = m_albumId;
    // The photo is looked up again, since it may have gone since it was shown; the album ID is
    // copied before the dialog's own loop can change m_albumId.
    const CPhoto photo = m_community.FindPhoto(m_photoId, albumId);
    if (photo.photoId <= 0) {
        return;
    }
    CPhotoDlg dialog(photo, m_picture->GetHolder(), window());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const CPhoto& edited = dialog.Photo();
    // An unchanged title and caption send no update.
    if (edited.title == photo.title && edited.caption == photo.caption) {
        return;
    }
    if (m_community.updatePhotos(albumId, CPhotoList{edited}, true)) {
        // Listeners are told only when the session accepted the update.
        emit PhotosChanged(0);
    }
}

void CPanePhotoDlg::SendECard()
{
    if (m_photoId > 0) {
        m_community.sendPostcard(m_photoId);
    }
}

void CPanePhotoDlg::OrderPrints()
{
    if (m_albumId > 0) {
        m_community.orderPrints(m_albumId);
    }
}

void CPanePhotoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(ColorFromBbggrr(kTextColor));
    // An empty title is not drawn; the caption is always drawn, and an empty one draws nothing.
    if (!m_title.isEmpty()) {
        painter.setFont(TitleFont());
        painter.drawText(TitleBand(), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, ShownTitle());
    }
    painter.setFont(CaptionFont());
    painter.drawText(CaptionBand(), Qt::AlignCenter | Qt::TextSingleLine, ShownCaption());
}
