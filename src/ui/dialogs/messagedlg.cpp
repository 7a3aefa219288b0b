#include "ui/dialogs/messagedlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/controls/hyperlinkstatic.h"

using namespace Qt::StringLiterals;

CMessageDlg::CMessageDlg(const QString& message, const QString& linkText, const QString& linkTarget,
                         QWidget* parent)
    : CTemplateDialog(parent, u"Message"_s, 189, 89)
{
    m_message = AddText(message, 7, 7, 175, 44, Qt::AlignCenter);
    m_link = AddLink(linkText, 7, 57, 175, 9, Qt::AlignHCenter | Qt::AlignTop);
    m_link->SetLinkTarget(linkTarget);
    m_done = AddOkButton(u"Done"_s, 69, 70, 50, 14);
    // The notice comes from the service and may be longer than the template's four lines.
    GrowToFit(m_message);
}

CMessageDlg::~CMessageDlg() = default;
