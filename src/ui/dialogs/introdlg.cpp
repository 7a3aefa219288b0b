#include "ui/dialogs/introdlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "ui/controls/dialogunits.h"
#include "ui/controls/uiresources.h"

using namespace Qt::StringLiterals;

CIntroDlg::CIntroDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(u"Albrevo Assistant"_s);
    const CDialogUnits units(font());

    m_picture = new QLabel(this);
    const QPixmap picture = QPixmap::fromImage(LoadBitmapResource(kPictureBitmap));
    m_picture->setPixmap(picture);
    m_picture->setGeometry(QRect(QPoint(0, 0), picture.isNull() ? units.Size(220, 150) : picture.size()));

    m_skipBox = new QCheckBox(u"Skip this in the future"_s, this);
    m_ok = new QPushButton(u"OK"_s, this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CIntroDlg::accept);

    // The dialog is exactly as large as its picture. OK sits 8 pixels inside the bottom right corner;
    // the check box ends 6 pixels left of OK, centred on it. Both paint nothing behind themselves, so
    // the picture shows through.
    setFixedSize(m_picture->size());
    const QSize okSize = units.Size(50, 14);
    const QRect ok(QPoint(width() - 8 - okSize.width(), height() - 8 - okSize.height()), okSize);
    m_ok->setGeometry(ok);
    const QSize boxSize = m_skipBox->sizeHint();
    m_skipBox->setGeometry(QRect(
        QPoint(ok.left() - 6 - boxSize.width(), ok.top() + (ok.height() - boxSize.height()) / 2), boxSize));
    m_ok->setFocus();
}

CIntroDlg::~CIntroDlg() = default;

void CIntroDlg::accept()
{
    m_skip = m_skipBox->isChecked();
    QDialog::accept();
}
