/*
 * Shows the login form and, on each OK, hands the typed user name and password to the session. It
 * repeats until the service accepts them, the member cancels, or the session reports that the
 * program is closing. RunLogin loads the stored values into the members, ShowMembers copies them
 * into the controls once, and TakeMembers copies the controls back before each attempt. The
 * members, not the controls, are what gets written to the settings at the end.
 */
#include "ui/dialogs/logindlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/dialogs/loginsession.h"

using namespace Qt::StringLiterals;

CLoginDlg::CLoginDlg(CLoginSession& session, QWidget* parent)
    : CTemplateDialog(parent, u"Velmora Login"_s, 183, 170), m_session(session)
{
    AddText(u"Welcome to the Albrevo Assistant by Velmora!"_s, 7, 7, 169, 9);
    AddText(u"To start using the software, login with your Velmora username and password (the same way "
            u"you log in online)."_s,
            7, 20, 169, 26);

    AddText(u"Username:"_s, 7, 53, 46, 8);
    m_userEdit = AddEdit(56, 51, 120, 13);
    // setMaxLength also cuts a longer stored value when ShowMembers sets it, so the session never
    // gets more than these lengths.
    m_userEdit->setMaxLength(kMaxUserLength);
    AddText(u"Password:"_s, 7, 71, 46, 8);
    m_passwordEdit = AddEdit(56, 69, 120, 13);
    m_passwordEdit->setMaxLength(kMaxPasswordLength);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_rememberBox = AddCheckBox(u"Remember my password."_s, 56, 87, 120, 10);
    m_lostPassword = AddLink(u"Lost your password?"_s, 56, 101, 120, 8);

    AddText(u"Don't have an account?"_s, 7, 118, 169, 8);
    m_signUp = AddLink(u"Create a FREE velmora account!"_s, 7, 128, 169, 8);

    m_ok = AddOkButton(u"OK"_s, 69, 149, 50, 14);
    m_cancel = AddCancelButton(u"Cancel"_s, 126, 149, 50, 14);

    m_lostPassword->SetLinkTarget(WebSiteUrl() + u"/go?password"_s);
    m_signUp->SetLinkTarget(WebSiteUrl() + u"/go?signup"_s);
}

CLoginDlg::~CLoginDlg() = default;

bool CLoginDlg::RunLogin()
{
    // The remember flag counts as set for any stored value other than 0.
    m_user = Settings().Read(settings::CommunityUser);
    m_password = Settings().Read(settings::CommunityPass);
    m_remember = Settings().Read(settings::CommunitySavePass) != 0;

    bool loggedIn = false;
    // Filled once, before the loop: after a refusal the boxes keep what the member last typed.
    ShowMembers();
    // Each OK is one attempt; Cancel or closing the dialog ends the loop with loggedIn still
    // false.
    while (exec() == QDialog::Accepted) {
        TakeMembers();
        m_session.SetCredentials(m_user, m_password);
        bool accepted = false;
        if (!m_session.Login(accepted)) {
            // The service could not be reached and the member chose Quit: the program is closing.
            break;
        }
        if (accepted) {
            loggedIn = true;
            break;
        }
        // Refused: the session has shown the service's reason; the dialog comes back as it was left.
    }

    if (loggedIn) {
        // The user name is stored only after a successful login.
        Settings().Write(settings::CommunityUser, m_user);
    }
    // Written on every way out, Cancel included: the password last submitted, or the stored one if
    // OK was never pressed, is kept only when the box was ticked then; otherwise the stored
    // password is cleared.
    Settings().Write(settings::CommunityPass, m_remember ? m_password : QString());
    Settings().Write(settings::CommunitySavePass, m_remember ? 1 : 0);
    return loggedIn;
}

void CLoginDlg::ShowMembers()
{
    m_userEdit->setText(m_user);
    m_passwordEdit->setText(m_password);
    m_rememberBox->setChecked(m_remember);
    // The member starts where there is something to type.
    (m_user.isEmpty() ? m_userEdit : m_passwordEdit)->setFocus();
}

void CLoginDlg::TakeMembers()
{
    // Called right before each attempt, so the session and the final settings see exactly what was
    // in the boxes at that OK.
    m_user = m_userEdit->text();
    m_password = m_passwordEdit->text();
    m_remember = m_rememberBox->isChecked();
}
