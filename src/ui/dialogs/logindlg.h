#pragma once

#include "ui/controls/templatedialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class CHyperlinkStatic;
class CLoginSession;

// "Velmora Login": asks for the user name and password of the member's web account and logs the
// session in with them, again and again until the service accepts them or the member gives up. The
// user name, and the password if the member wishes, are remembered in the settings.
class CLoginDlg : public CTemplateDialog {
    Q_OBJECT

public:
    static constexpr int kMaxUserLength = 64;
    static constexpr int kMaxPasswordLength = 30;

    explicit CLoginDlg(CLoginSession& session, QWidget* parent = nullptr);
    ~CLoginDlg() override;

    // Runs the dialog until a login succeeds (true) or the member cancels (false).
    bool RunLogin();

    QLineEdit* UserEdit() const { return m_userEdit; }
    QLineEdit* PasswordEdit() const { return m_passwordEdit; }
    QCheckBox* RememberBox() const { return m_rememberBox; }
    CHyperlinkStatic* LostPasswordLink() const { return m_lostPassword; }
    CHyperlinkStatic* SignUpLink() const { return m_signUp; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    void ShowMembers();
    void TakeMembers();

    CLoginSession& m_session;
    QString m_user;
    QString m_password;
    bool m_remember = true;

    QLineEdit* m_userEdit;
    QLineEdit* m_passwordEdit;
    QCheckBox* m_rememberBox;
    CHyperlinkStatic* m_lostPassword;
    CHyperlinkStatic* m_signUp;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
