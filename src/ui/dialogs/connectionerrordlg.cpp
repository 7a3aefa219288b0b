/*
 * Shows the connection error dialog and turns its exec() result into the member's choice. Try
 * Again is the OK button and Quit the Cancel button, while Proxy Settings ends the dialog itself
 * with kProxySettings; ChoiceOf maps these results back, and any other result counts as Quit.
 */
#include "ui/dialogs/connectionerrordlg.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

CConnectionErrorDlg::CConnectionErrorDlg(QWidget* parent)
    : CTemplateDialog(parent, u"Connection Error"_s, 217, 116)
{
    QLabel* headline = AddText(u"The server could not be contacted."_s, 7, 7, 203, 9);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    AddText(u"You must be connected to the internet to use this program.  Make sure your modem or LAN is "
            u"still connected.  If you use a proxy server, make sure the settings are correct."_s,
            7, 22, 203, 34);
    AddText(u"When you have reconnected to the internet, press the Try Again button."_s, 7, 61, 203, 18);

    m_proxySettings = AddButton(u"Proxy Settings"_s, 7, 95, 62, 14);
    m_tryAgain = AddOkButton(u"Try Again"_s, 103, 95, 50, 14);
    m_quit = AddCancelButton(u"Quit"_s, 160, 95, 50, 14);
    m_tryAgain->setFocus();

    // done() ends exec() with 1022, a result apart from Accepted and Rejected, which ChoiceOf then
    // reads as Proxy Settings.
    connect(m_proxySettings, &QPushButton::clicked, this, [this] { done(kProxySettings); });
}

CConnectionErrorDlg::~CConnectionErrorDlg() = default;

CUserInteraction::ConnectionChoice CConnectionErrorDlg::ChoiceOf(int result)
{
    switch (result) {
    case QDialog::Accepted:
        return CUserInteraction::ConnectionChoice::TryAgain;
    case kProxySettings:
        return CUserInteraction::ConnectionChoice::ProxySettings;
    default:
        return CUserInteraction::ConnectionChoice::Quit;
    }
}
