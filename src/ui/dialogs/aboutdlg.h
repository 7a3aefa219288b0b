#pragma once

#include "ui/controls/templatedialog.h"

class QLabel;
class QPushButton;
class CHyperlinkStatic;

// "About Albrevo Assistant by Velmora": the build date and number, and links to the web site and to
// its support page.
class CAboutDlg : public CTemplateDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    QLabel* BuildText() const { return m_build; }
    CHyperlinkStatic* WebLink() const { return m_web; }
    CHyperlinkStatic* SupportLink() const { return m_support; }

private:
    QLabel* m_build;
    CHyperlinkStatic* m_web;
    CHyperlinkStatic* m_support;
};
