#include "ui/dialogs/photodlg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "image/imageholder.h"
#include "ui/controls/imagepreviewwnd.h"

using namespace Qt::StringLiterals;

CPhotoDlg::CPhotoDlg(const CPhoto& photo, const CImageHolder& picture, QWidget* parent)
    : CTemplateDialog(parent, u"Photo"_s, 292, 146), m_photo(photo)
{
    // The labels have room to the right: the desktop's font is wider than the one the widths were
    // chosen for.
    AddText(u"Title"_s, 7, 7, 40, 8);
    m_title = AddMultiLineEdit(7, 18, 120, 34);
    AddText(u"Caption"_s, 7, 58, 40, 8);
    m_caption = AddMultiLineEdit(7, 69, 120, 70);

    // The picture is copied: the caller's holder may change or go while the dialog is open.
    m_preview = new CImagePreviewWnd(this);
    Place(m_preview, 140, 7, 145, 102);
    m_preview->ShowImage(picture);

    // The size the service knows the photo by, which may differ from the picture shown.
    m_dimensions = AddText(QString::asprintf("%d x %d", m_photo.width, m_photo.height), 163, 113, 100, 8,
                           Qt::AlignHCenter | Qt::AlignTop);
    m_ok = AddOkButton(u"OK"_s, 190, 125, 45, 14);
    m_cancel = AddCancelButton(u"Cancel"_s, 240, 125, 45, 14);

    m_title->setPlainText(m_photo.title);
    m_caption->setPlainText(m_photo.caption);
    m_titleShown = m_title->toPlainText();
    m_captionShown = m_caption->toPlainText();
}

CPhotoDlg::~CPhotoDlg() = default;

void CPhotoDlg::accept()
{
    // A text left as it was shown goes back exactly as it came, line ends included; the edits
    // themselves keep only "\n" between lines.
    if (m_title->toPlainText() != m_titleShown) {
        m_photo.title = m_title->toPlainText();
    }
    if (m_caption->toPlainText() != m_captionShown) {
        m_photo.caption = m_caption->toPlainText();
    }
    CTemplateDialog::accept();
}
