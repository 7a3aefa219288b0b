#pragma once

#include "app/userinteraction.h"
#include "ui/controls/templatedialog.h"

class QPushButton;

// "Connection Error": the service could not be reached. Its result is Try Again (OK), Quit (Cancel) or
// Proxy Settings (kProxySettings).
class CConnectionErrorDlg : public CTemplateDialog {
    Q_OBJECT

public:
    static constexpr int kProxySettings = 1022;

    explicit CConnectionErrorDlg(QWidget* parent = nullptr);
    ~CConnectionErrorDlg() override;

    // The member's choice from a result of exec().
    static CUserInteraction::ConnectionChoice ChoiceOf(int result);

    QPushButton* TryAgainButton() const { return m_tryAgain; }
    QPushButton* ProxySettingsButton() const { return m_proxySettings; }
    QPushButton* QuitButton() const { return m_quit; }

private:
    QPushButton* m_tryAgain;
    QPushButton* m_proxySettings;
    QPushButton* m_quit;
};
