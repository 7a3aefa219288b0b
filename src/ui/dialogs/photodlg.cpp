#include "ui/dialogs/photodlg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "image/imageholder.h"

using namespace Qt::StringLiterals;

CPhotoDlg::CPhotoDlg(const CPhoto& photo, const CImageHolder& picture, QWidget* parent)
    : CTemplateDialog(parent, u"Photo"_s, 292, 146), m_photo(photo)
{
    AddText(u"Title"_s, 7, 7, 14, 8);
    m_title = AddMultiLineEdit(7, 18, 120, 34);
    AddText(u"Caption"_s, 7, 58, 25, 8);
    m_caption = AddMultiLineEdit(7, 69, 120, 70);

    m_preview = new QWidget(this);
    Place(m_preview, 140, 7, 145, 102);
    (void)picture;

    // The size the service knows the photo by, which may differ from the picture shown.
    m_dimensions = AddText(QString::asprintf("%d x %d", m_photo.width, m_photo.height), 163, 113, 100, 8,
                           Qt::AlignHCenter | Qt::AlignTop);
    m_ok = AddOkButton(u"OK"_s, 190, 125, 45, 14);
    m_cancel = AddCancelButton(u"Cancel"_s, 240, 125, 45, 14);

    m_title->setPlainText(m_photo.title);
    m_caption->setPlainText(m_photo.caption);
}

CPhotoDlg::~CPhotoDlg() = default;

void CPhotoDlg::accept()
{
    m_photo.title = m_title->toPlainText();
    m_photo.caption = m_caption->toPlainText();
    CTemplateDialog::accept();
}
